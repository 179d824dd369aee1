#pragma once

#include "platform/webview/WebView.h"

namespace webview {

// Web views of the Linux system web view (WebKitGTK) inside a GTK container
// widget, the editor's parent window. GTK's main thread only.
class GtkWebViewFactory final : public WebViewFactory
{
public:
    // gtkContainer: the GtkContainer that holds the web views.
    explicit GtkWebViewFactory(void* gtkContainer) : container(gtkContainer) {}

    // 96 dpi times the window's scale factor.
    unsigned WindowDpi() override;
    WebView* CreateWebView(WebViewListener& listener, int width, int height, float scale) override;
    void DestroyWebView(WebView* view) override;

private:
    void* container;
};

} // namespace webview
