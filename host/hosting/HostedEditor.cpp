/*
 * Creates the controller's editor view and registers itself as the view's frame. Open attaches the
 * view to a web-view parent and Close removes it. The size methods pass window sizes to the view
 * and read its preferred size and limits. Resize requests from the view arrive through resizeView
 * and go to the host's callback.
 */
#include "host/hosting/HostedEditor.h"

#include "host/common/HostError.h"

HostedEditor::HostedEditor(vst3::IEditController& controller, std::function<void(int, int)> resizeRequested)
    : view(vst3::IPtr<vst3::IPlugView>::Adopt(controller.createView(vst3::kEditorViewName))),
      onResizeRequest(std::move(resizeRequested))
{
    // createView may return null, which leaves the adopted pointer empty; at that point no frame
    // has been set.
    if (!view)
        throw HostError("the plug-in has no editor");
    view->setFrame(this);
}

HostedEditor::~HostedEditor()
{
    // Close runs before the frame is cleared, so removed() reaches the view while its frame is
    // still set.
    Close();
    view->setFrame(nullptr);
}

void HostedEditor::Open(webview::WebViewFactory& parent)
{
    // The parent is offered only when the view supports the web-view platform type; ||
    // short-circuits, so attached is not called otherwise.
    if (view->isPlatformTypeSupported(vst3::kPlatformTypeWebViewFactory) != vst3::kResultTrue ||
        view->attached(&parent, vst3::kPlatformTypeWebViewFactory) != vst3::kResultOk)
        throw HostError("the plug-in's editor did not open");
    // open is set only after a successful attach, so removed() is called only for an attached
    // view.
    open = true;
}

void HostedEditor::Close()
{
    if (!open)
        return;
    open = false;
    view->removed();
}

void HostedEditor::Resized(int width, int height)
{
    vst3::ViewRect rect{0, 0, width, height};
    view->onSize(&rect);
}

void HostedEditor::Size(int& width, int& height) const
{
    vst3::ViewRect rect;
    view->getSize(&rect);
    width = rect.getWidth();
    height = rect.getHeight();
}

void HostedEditor::SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const
{
    // Sizes beyond any limit, moved into the limits by the view.
    constexpr vst3::int32 kHuge = 1 << 20;
    // checkSizeConstraint moves each rect into the view's limits: a view with a minimum of 200x100
    // turns 1x1 into 200x100, and 1<<20 (1048576) comes back as the maximum.
    vst3::ViewRect smallest{0, 0, 1, 1};
    vst3::ViewRect largest{0, 0, kHuge, kHuge};
    view->checkSizeConstraint(&smallest);
    view->checkSizeConstraint(&largest);
    minWidth = smallest.getWidth();
    minHeight = smallest.getHeight();
    maxWidth = largest.getWidth();
    maxHeight = largest.getHeight();
}

vst3::tresult HostedEditor::queryInterface(const vst3::TUID& interfaceId, void** object)
{
    return vst3::QueryInterfaceOf<vst3::IPlugFrame>(static_cast<vst3::IPlugFrame*>(this), interfaceId, object);
}

vst3::tresult HostedEditor::resizeView(vst3::IPlugView* /*view*/, vst3::ViewRect* newSize)
{
    // A null rect is refused. Otherwise the request is passed to the host and accepted without
    // resizing anything here.
    if (newSize == nullptr)
        return vst3::kInvalidArgument;
    if (onResizeRequest)
        onResizeRequest(newSize->getWidth(), newSize->getHeight());
    return vst3::kResultOk;
}
