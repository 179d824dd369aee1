/*
 * Implements the host's editor view. The parent given to attached is a web-view factory, and the
 * core opens the editor into it. removed, or the destructor, closes the editor. isAttached makes a
 * second attach fail and a second removal a no-op. Size requests from the editor reach the host
 * through the frame from setFrame, while host sizes go to the plug-in.
 */
#include "platform/iplug/IPlugVST3View.h"

#include <cstring>

#include "platform/iplug/MainThreadEntry.h"

namespace iplug {
namespace {

bool IsType(vst3::FIDString type, vst3::FIDString wanted)
{
    return type != nullptr && std::strcmp(type, wanted) == 0;
}

} // namespace

IPlugVST3View::IPlugVST3View(vst3::FUnknown& effect, WrapperCore& wrapperCore, bool hostCanResize)
    : owner(vst3::IPtr<vst3::FUnknown>::Share(&effect)), core(wrapperCore), resizable(hostCanResize)
{
}

IPlugVST3View::~IPlugVST3View()
{
    // Closes the editor if the host never called removed; otherwise it does nothing.
    removed();
}

vst3::tresult IPlugVST3View::isPlatformTypeSupported(vst3::FIDString type)
{
    return IsType(type, vst3::kPlatformTypeWebViewFactory) ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult IPlugVST3View::attached(void* parent, vst3::FIDString type)
{
    const MainThreadEntry entry(core.GetPlugin());
    if (parent == nullptr || isAttached || isPlatformTypeSupported(type) != vst3::kResultTrue)
        return vst3::kResultFalse;
    auto& factory = *static_cast<webview::WebViewFactory*>(parent);
    // While no frame has been set, a resize from the editor is dropped.
    const bool opened = core.OpenEditor(factory, [this](int width, int height) {
        if (!frame)
            return;
        vst3::ViewRect rect{0, 0, width, height};
        frame->resizeView(this, &rect);
    });
    if (!opened)
        return vst3::kResultFalse;
    // Set only after the editor opened, so a failed attach can be retried.
    isAttached = true;
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::removed()
{
    const MainThreadEntry entry(core.GetPlugin());
    if (!isAttached)
        return vst3::kResultFalse;
    isAttached = false;
    core.CloseEditor();
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::onSize(vst3::ViewRect* newSize)
{
    const MainThreadEntry entry(core.GetPlugin());
    if (newSize == nullptr)
        return vst3::kInvalidArgument;
    core.GetPlugin().ResizeEditor(newSize->getWidth(), newSize->getHeight());
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::getSize(vst3::ViewRect* size)
{
    if (size == nullptr)
        return vst3::kInvalidArgument;
    *size = {0, 0, core.GetPlugin().GetEditorWidth(), core.GetPlugin().GetEditorHeight()};
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::setFrame(vst3::IPlugFrame* hostFrame)
{
    frame = vst3::IPtr<vst3::IPlugFrame>::Share(hostFrame);
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3View::checkSizeConstraint(vst3::ViewRect* rect)
{
    if (rect == nullptr)
        return vst3::kInvalidArgument;
    int width = rect->getWidth();
    int height = rect->getHeight();
    core.GetPlugin().ConstrainEditorSize(width, height);
    // The top-left corner is kept. A rect 800 wide at left 10, constrained to 900, ends at right
    // 910. The answer is kResultTrue even when the size changed.
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return vst3::kResultTrue;
}

vst3::tresult IPlugVST3View::canResize()
{
    return resizable ? vst3::kResultTrue : vst3::kResultFalse;
}

} // namespace iplug
