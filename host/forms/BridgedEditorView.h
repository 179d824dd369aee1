#pragma once

#include "platform/vst3/FObject.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPtr.h"
#include "platform/webview/WebView.h"

// The editor of a plug-in of another format seen as a VST3 view: attached to
// a parent that makes web views, it opens the format's editor there; the
// format's requests for a new window size reach the host's frame. Neither
// format lets a host resize the editor: only the plug-in asks. It keeps the
// effect that made it alive. Main thread only.
class BridgedEditorView : public vst3::FObject<vst3::IPlugView>
{
public:
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onSize(vst3::ViewRect*) override { return vst3::kResultFalse; }
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override { return vst3::kResultFalse; }
    // The one size the editor has now.
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override { return getSize(rect); }

    // The plug-in asks for a new size of its window.
    void RequestSize(int width, int height);

protected:
    explicit BridgedEditorView(vst3::FUnknown& effect);
    ~BridgedEditorView() override = default;

    // The format's calls: open in the parent (false when refused), close,
    // and the size the editor has now.
    virtual bool OpenIn(webview::WebViewFactory& parent) = 0;
    virtual void Close() = 0;
    virtual bool CurrentSize(int& width, int& height) = 0;
    // Derived views close in their destructors, while their format is there.
    void CloseIfOpen();

private:
    vst3::IPtr<vst3::FUnknown> effect;
    vst3::IPtr<vst3::IPlugFrame> frame;
    bool isOpen = false;
};
