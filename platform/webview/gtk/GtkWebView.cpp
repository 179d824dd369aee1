/*
 * Runs the editor's pages in WebKitGTK web views placed inside the factory's GTK container. Each
 * GtkWebView owns a user content manager and a web view widget, and turns their signals into the
 * listener's three calls: messages posted to the handler, a finished load, and the widget's own
 * destruction. The destroyed flag, set by that last signal, keeps the destructor from destroying
 * the widget a second time. The factory makes views with new and deletes them in DestroyWebView,
 * so each view lives until its owner destroys it.
 */
#include "platform/webview/gtk/GtkWebView.h"

#include <cmath>
#include <string>
#include <webkit2/webkit2.h>

namespace webview {
namespace {

// A scale factor of 1 counts as 96 dpi; for example, a factor of 2 reports 192.
constexpr unsigned kDpiAtScaleOne = 96;

class GtkWebView final : public WebView
{
public:
    GtkWebView(GtkContainer* container, WebViewListener& owner, int width, int height, float scale)
        : listener(owner), content(webkit_user_content_manager_new())
    {
        // The handler is registered before its signal is connected. The detailed signal name
        // carries the handler's name, so only messages posted to that handler reach
        // MessageReceived.
        webkit_user_content_manager_register_script_message_handler(content, kMessageHandlerName);
        const std::string signal = std::string("script-message-received::") + kMessageHandlerName;
        g_signal_connect(content, signal.c_str(), G_CALLBACK(&GtkWebView::MessageReceived), this);

        view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
        // Sinking the floating reference makes this object an owner of the widget, so the pointer
        // stays valid after the widget is destroyed, until the destructor's unref.
        g_object_ref_sink(view);
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
        g_signal_connect(view, "load-changed", G_CALLBACK(&GtkWebView::LoadChanged), this);
        g_signal_connect(view, "destroy", G_CALLBACK(&GtkWebView::Destroyed), this);

        // In its window first: whether that window is the host's to size
        // decides what the view asks for.
        gtk_container_add(container, GTK_WIDGET(view));
        SetBounds(0, 0, width, height, scale);
        gtk_widget_show(GTK_WIDGET(view));
    }

    ~GtkWebView()
    {
        // The handlers go first, so destroying the widget below does not run Destroyed, which
        // would call the listener and write into an object already being torn down.
        g_signal_handlers_disconnect_by_data(view, this);
        g_signal_handlers_disconnect_by_data(content, this);
        webkit_user_content_manager_unregister_script_message_handler(content, kMessageHandlerName);
        // When the window already destroyed the widget, only the reference taken at construction
        // is dropped.
        if (!destroyed)
            gtk_widget_destroy(GTK_WIDGET(view));
        g_object_unref(view);
        g_object_unref(content);
    }

    void AddScriptAtDocumentStart(const char* script) override
    {
        // The content manager applies the script to documents loaded after this call, in the top
        // frame only. The manager keeps its own reference, so ours is released at once.
        WebKitUserScript* userScript =
            webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, userScript);
        webkit_user_script_unref(userScript);
    }

    // With no base URI, the page's relative links resolve against nothing.
    void LoadPageFromText(const char* html) override { webkit_web_view_load_html(view, html, nullptr); }

    void EvaluateJavaScript(const char* script) override
    {
        // A length of -1 takes the script as zero-terminated. With no callback, the result is
        // never collected.
        webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void SetBounds(int /*x*/, int /*y*/, int width, int height, float scale) override
    {
        // The view fills its container, so only the size and the zoom apply.
        // A window its host may resize takes its size from the host, within
        // the host's limits: the view asks for no size there, or the window
        // could never be made smaller. A fixed window takes the view's size.
        webkit_web_view_set_zoom_level(view, scale);
        GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
        const bool hostSized = GTK_IS_WINDOW(window) && gtk_window_get_resizable(GTK_WINDOW(window));
        // For a fixed window of width 800 at scale 1.5, the request is lround(1200.0) = 1200. A
        // request of -1 clears any earlier request.
        gtk_widget_set_size_request(GTK_WIDGET(view), hostSized ? -1 : static_cast<int>(std::lround(width * scale)),
                                    hostSized ? -1 : static_cast<int>(std::lround(height * scale)));
    }

private:
    static void MessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self)
    {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        // Pretty-printed, as the macOS web view hands message bodies over.
        char* json = jsc_value_to_json(value, 2);
        // A value that cannot be turned into JSON gives null and is not reported; g_free accepts
        // null.
        if (json != nullptr)
            static_cast<GtkWebView*>(self)->listener.OnPageMessage(json);
        g_free(json);
    }

    static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        // Only the finished event reports; the earlier load events are ignored.
        if (event == WEBKIT_LOAD_FINISHED)
            static_cast<GtkWebView*>(self)->listener.OnPageLoaded();
    }

    static void Destroyed(GtkWidget*, gpointer self)
    {
        auto* webView = static_cast<GtkWebView*>(self);
        // The flag is set before the listener hears of it, so a listener that destroys the view
        // from this callback does not destroy the widget twice.
        webView->destroyed = true;
        webView->listener.OnWebViewClosed();
    }

    WebViewListener& listener;
    WebKitUserContentManager* content;
    WebKitWebView* view = nullptr;
    bool destroyed = false;
};

} // namespace

unsigned GtkWebViewFactory::WindowDpi()
{
    const int factor = gtk_widget_get_scale_factor(GTK_WIDGET(container));
    // A factor of 0 or below is reported as 0, the value for a resolution the platform cannot
    // tell.
    return factor > 0 ? kDpiAtScaleOne * static_cast<unsigned>(factor) : 0;
}

WebView* GtkWebViewFactory::CreateWebView(WebViewListener& listener, int width, int height, float scale)
{
    // When the stored pointer is not a GtkContainer (null included), no view is made.
    if (!GTK_IS_CONTAINER(container))
        return nullptr;
    return new GtkWebView(GTK_CONTAINER(container), listener, width, height, scale);
}

void GtkWebViewFactory::DestroyWebView(WebView* view)
{
    // The cast holds only for views this factory made; deleting runs the destructor, which
    // disconnects the signals and releases the widget.
    delete static_cast<GtkWebView*>(view);
}

} // namespace webview
