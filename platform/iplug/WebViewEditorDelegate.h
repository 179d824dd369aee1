#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/iplug/IMidiMsg.h"
#include "platform/iplug/IPlugQueue.h"
#include "platform/iplug/IPluginBase.h"
#include "platform/iplug/IWebViewPage.h"
#include "platform/iplug/MainThreadMark.h"
#include "platform/webview/WebView.h"

namespace iplug {

// Message tags of the editor protocol that the framework itself uses.
inline constexpr int kParamDescriptionMsgTag = -1;

// The web-view editor of a plug-in: it opens a web view in the host's
// window, hands it the page, runs the page's start-up sequence, turns the
// page's messages into parameter changes and hook calls, and runs the script
// texts the plug-in sends. Everything here runs on the main thread except the
// queues, which the audio thread may fill (and read, for MIDI from the page).
class WebViewEditorDelegate : private webview::WebViewListener
{
public:
    // A script text this long or longer is not run.
    static constexpr size_t kMaxScriptTextLength = 1048576;

    explicit WebViewEditorDelegate(IPluginBase& plugin);
    virtual ~WebViewEditorDelegate();

    // Editor hooks of the plug-in.
    // Once per opening, after the page has loaded and has every description.
    virtual void SendEditorInfo() {}
    // A "SAMFUI" message with its data decoded into dataSize bytes.
    virtual bool HandleArbitraryMessage(int /*msgTag*/, int /*ctrlTag*/, int /*dataSize*/, const void* /*data*/)
    {
        return false;
    }
    // The host resized the editor's window to width x height pixels.
    virtual void ResizeEditor(int /*width*/, int /*height*/) {}
    virtual void EditorClosed() {}
    // The display scale of a window of the given dpi (0: unknown), asked when
    // the editor opens.
    virtual float GetWindowScale(unsigned /*dpi*/) { return 1.0f; }

    // The editor's life, driven by the format's editor view. OpenEditor makes
    // the web view in the parent window, places the framework's scripts in
    // it and runs the editor init function; false when the editor is open
    // already or the parent makes no web view.
    bool OpenEditor(webview::WebViewFactory& parent);
    // Destroys the web view, then runs EditorClosed. Nothing when closed.
    void CloseEditor();
    bool IsEditorOpen() const { return webView != nullptr; }

    // The page the editor init function loads: copied into the web view.
    void SetEditorInitFunction(std::function<void()> function) { editorInitFunction = std::move(function); }
    void LoadPageFromText(const char* html);

    // Editor size: the size recorded last (the configured size at first);
    // EditorResize records a new size and asks the host, through the
    // requester the editor view sets, to give the window that size.
    int GetEditorWidth() const { return editorWidth; }
    int GetEditorHeight() const { return editorHeight; }
    void EditorResize(int width, int height);
    // The scale of the window the editor is open in (while closed, the last
    // one's): the recorded size in the window's pixels is the size in the
    // plug-in's own units times this. Never below 1: at the usual resolution
    // or less a pixel is a unit.
    float GetEditorScale() const { return editorScale; }
    // A window size in pixels brought within the plug-in's limits, which are
    // in its own units, at the editor's scale.
    void ConstrainEditorSize(int& width, int& height) const;
    void SetEditorSizeRequester(std::function<void(int, int)> requester) { sizeRequester = std::move(requester); }
    // Bounds of the web view in the window, multiplied by scale.
    void ResizeWebView(int x, int y, int width, int height, float scale);

    // A loaded page that runs the script texts; a test may attach its own.
    void AttachPage(IWebViewPage* loadedPage) { page = loadedPage; }
    void DetachPage() { page = nullptr; }
    bool HasPage() const { return page != nullptr; }

    // Runs one script text in the loaded page; nothing without one, or when
    // the text reaches kMaxScriptTextLength.
    void EvaluateJavaScript(const std::string& script);

    void SendControlValueToEditor(int ctrlTag, double value);
    void SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data);
    void SendArbitraryMessageToEditor(int msgTag, int dataSize, const void* data);
    void SendMidiMessageToEditor(const IMidiMsg& msg);
    // Every parameter's description in index order, then SendEditorInfo.
    void SendParamDescriptionsToEditor();

    // One message the page posted, as JSON text (a main-thread entry):
    // "SPVFUI", "BPCFUI", "EPCFUI", "SAMFUI", "SMMFUI" or "SSMFUI". Anything
    // else, and anything with a field missing, of the wrong type or out of
    // range, is ignored.
    void ReceivePageMessage(const char* json);

    // Traffic from any thread for the page, delivered by the idle timer.
    void QueueParamValueForEditor(int paramIdx);
    void QueueMidiMessageForEditor(const IMidiMsg& msg) { midiForEditor.Push(msg); }
    // Main thread: delivers what is queued (dropped while no page is shown).
    void DeliverQueuedEditorTraffic();

    // The host's main-thread entries (MainThreadEntry) mark the thread
    // inside them; on each, what the host was not told where it happened
    // goes out first.
    bool EnterMainThread() { return mainThread.Enter(); }
    void LeaveMainThread() { mainThread.Leave(); }
    bool IsInsideMainThreadEntry() const { return mainThread.IsInside(); }
    virtual void PassOnDeferredNotices() = 0;

    // Audio thread: the next MIDI message the page sent, if any.
    bool TakeMidiMessageFromEditor(IMidiMsg& msg) { return midiFromEditor.Pop(msg); }

protected:
    // What a page's parameter messages do; the plug-in API provides them.
    virtual void SetParameterFromEditor(int paramIdx, double normalized) = 0;
    virtual void BeginParamEditFromEditor(int paramIdx) = 0;
    virtual void EndParamEditFromEditor(int paramIdx) = 0;
    virtual void SendQueuedParamValueToEditor(int paramIdx) = 0;

private:
    // WebViewListener
    void OnPageMessage(const char* json) override { ReceivePageMessage(json); }
    void OnPageLoaded() override;
    void OnWebViewClosed() override;

    // Runs script texts in the editor's own web view.
    class WebViewPage final : public IWebViewPage
    {
    public:
        void EvaluateScript(const std::string& script) override { view->EvaluateJavaScript(script.c_str()); }
        webview::WebView* view = nullptr;
    };

    IPluginBase& plugin;
    IWebViewPage* page = nullptr;
    webview::WebViewFactory* parentWindow = nullptr;
    webview::WebView* webView = nullptr;
    WebViewPage webViewPage;
    std::function<void()> editorInitFunction;
    std::function<void(int, int)> sizeRequester;
    int editorWidth;
    int editorHeight;
    float editorScale = 1.0f;

    std::unique_ptr<std::atomic<bool>[]> paramValueQueued;
    IPlugQueue<IMidiMsg, 256> midiForEditor;
    IPlugQueue<IMidiMsg, 256> midiFromEditor;
    MainThreadMark mainThread;
};

} // namespace iplug
