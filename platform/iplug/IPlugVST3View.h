#pragma once

#include "platform/iplug/WrapperCore.h"
#include "platform/vst3/FObject.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPtr.h"
#include "platform/webview/WebView.h"

namespace iplug {

// The VST3 editor view of a plug-in: attaching it to the host's window opens
// the web-view editor there, removing it closes the editor, and the host's
// size changes reach the plug-in's ResizeEditor. It keeps the object that
// made it alive while it exists. Main thread only.
class IPlugVST3View final : public vst3::FObject<vst3::IPlugView>
{
public:
    // owner: the effect the editor belongs to, referenced while the view lives.
    IPlugVST3View(vst3::FUnknown& owner, WrapperCore& core, bool hostCanResize);

    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override;
    // Within the plug-in's editor size limits at the window's scale.
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

private:
    ~IPlugVST3View() override;

    vst3::IPtr<vst3::FUnknown> owner;
    WrapperCore& core;
    vst3::IPtr<vst3::IPlugFrame> frame;
    const bool resizable;
    bool isAttached = false;
};

} // namespace iplug
