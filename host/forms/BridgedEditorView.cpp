/*
 * Carries the VST3 view protocol shared by bridged editors. It accepts only the web-view-factory
 * platform type, tracks whether it is open, and leaves opening, closing and sizing to the
 * subclass's OpenIn, Close and CurrentSize. It holds a reference on the effect so the effect stays
 * alive while its view exists, and keeps the host's frame for RequestSize.
 */
#include "host/forms/BridgedEditorView.h"

#include <cstring>

BridgedEditorView::BridgedEditorView(vst3::FUnknown& owner) : effect(vst3::IPtr<vst3::FUnknown>::Share(&owner)) {}

vst3::tresult BridgedEditorView::isPlatformTypeSupported(vst3::FIDString type)
{
    return type != nullptr && std::strcmp(type, vst3::kPlatformTypeWebViewFactory) == 0 ? vst3::kResultTrue
                                                                                           : vst3::kResultFalse;
}

vst3::tresult BridgedEditorView::attached(void* parent, vst3::FIDString type)
{
    // A null parent, a second attach while open, or another platform type fails without calling
    // OpenIn. isOpen is set only after OpenIn succeeds, so a failed open needs no Close.
    if (parent == nullptr || isOpen || isPlatformTypeSupported(type) != vst3::kResultTrue ||
        !OpenIn(*static_cast<webview::WebViewFactory*>(parent)))
        return vst3::kResultFalse;
    isOpen = true;
    return vst3::kResultOk;
}

vst3::tresult BridgedEditorView::removed()
{
    if (!isOpen)
        return vst3::kResultFalse;
    CloseIfOpen();
    return vst3::kResultOk;
}

void BridgedEditorView::CloseIfOpen()
{
    if (!isOpen)
        return;
    // isOpen is cleared before Close, so removed and a subclass destructor can both call this
    // while Close runs only once.
    isOpen = false;
    Close();
}

vst3::tresult BridgedEditorView::getSize(vst3::ViewRect* size)
{
    int width = 0;
    int height = 0;
    if (size == nullptr || !CurrentSize(width, height))
        return vst3::kInvalidArgument;
    *size = {0, 0, width, height};
    return vst3::kResultOk;
}

vst3::tresult BridgedEditorView::setFrame(vst3::IPlugFrame* hostFrame)
{
    frame = vst3::IPtr<vst3::IPlugFrame>::Share(hostFrame);
    return vst3::kResultOk;
}

void BridgedEditorView::RequestSize(int width, int height)
{
    // Without a frame from setFrame, size requests are dropped.
    if (!frame)
        return;
    vst3::ViewRect rect{0, 0, width, height};
    frame->resizeView(this, &rect);
}
