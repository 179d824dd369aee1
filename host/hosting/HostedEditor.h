#pragma once

#include <functional>

#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPtr.h"
#include "platform/webview/WebView.h"

// The editor view of one instance as a host holds it: made by the
// controller, attached to a parent that makes web views, with the host's
// frame answering the view's size requests. Main thread only.
class HostedEditor : private vst3::IPlugFrame
{
public:
    // onResizeRequest: the view asks for a new size of its window.
    HostedEditor(vst3::IEditController& controller, std::function<void(int, int)> onResizeRequest = {});
    ~HostedEditor();
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    // Throws HostError when the plug-in has no editor or does not take the
    // parent.
    void Open(webview::WebViewFactory& parent);
    // Removes the view from its parent; nothing when it is not open.
    void Close();
    // The window now has this size.
    void Resized(int width, int height);
    // The size the view asks for.
    void Size(int& width, int& height) const;
    // Whether the host may resize the view's window.
    bool CanResize() const { return view->canResize() == vst3::kResultTrue; }
    // The smallest and largest sizes the view takes.
    void SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) const;

private:
    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

    vst3::IPtr<vst3::IPlugView> view;
    std::function<void(int, int)> onResizeRequest;
    bool open = false;
};
