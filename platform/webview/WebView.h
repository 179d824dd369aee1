#pragma once

namespace webview {

// The name of the message handler through which a page posts messages to its
// owner (window.webkit.messageHandlers.callback.postMessage).
inline constexpr const char* kMessageHandlerName = "callback";

// What a web view tells its owner. Called on the thread that owns the web
// view (the host's main thread).
class WebViewListener
{
public:
    // One message the page posted through the "callback" handler, as UTF-8
    // JSON text.
    virtual void OnPageMessage(const char* json) = 0;
    // The page handed over with LoadPageFromText has finished loading.
    virtual void OnPageLoaded() = 0;
    // The web view went away on its own (its window was destroyed); it must
    // not be used any more.
    virtual void OnWebViewClosed() = 0;

protected:
    ~WebViewListener() = default;
};

// One web view showing one page. Every operation runs on the owner's thread.
class WebView
{
public:
    // Placed into every document before the page's own scripts run.
    virtual void AddScriptAtDocumentStart(const char* script) = 0;
    // Makes the zero-terminated UTF-8 text the web view's document; the text
    // is copied.
    virtual void LoadPageFromText(const char* html) = 0;
    // Runs one script text in the page; results are not wanted.
    virtual void EvaluateJavaScript(const char* script) = 0;
    // The area of the parent window the web view covers, in the window's
    // pixels multiplied by scale.
    virtual void SetBounds(int x, int y, int width, int height, float scale) = 0;

protected:
    ~WebView() = default;
};

// What a parent window offers the editor: its display resolution, and web
// views inside it.
class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;

    // Dots per inch of the window's display (96 at a scale of 1), 0 when the
    // platform cannot tell.
    virtual unsigned WindowDpi() = 0;
    // A web view covering (0, 0, width, height) x scale of the window; null
    // when none can be made. It reports to listener until destroyed.
    virtual WebView* CreateWebView(WebViewListener& listener, int width, int height, float scale) = 0;
    virtual void DestroyWebView(WebView* view) = 0;
};

} // namespace webview
