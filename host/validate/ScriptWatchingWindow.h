#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/webview/WebView.h"

// A window whose one web view keeps the scripts the page runs on the main
// thread (the thread that made the window) and only counts those run on any
// other: keeping them there would race the main thread's own.
class ScriptWatchingWindow final : public webview::WebViewFactory, private webview::WebView
{
public:
    unsigned WindowDpi() override { return 96; }
    webview::WebView* CreateWebView(webview::WebViewListener& owner, int, int, float) override;
    void DestroyWebView(webview::WebView*) override { listener = nullptr; }
    // The page's side: it has loaded.
    void FinishLoading();

    // Main-thread scripts that begin with start.
    int CountStartingWith(std::string_view start) const;
    bool Ran(std::string_view script) const;
    int OffMainThread() const { return offMainThread.load(); }

private:
    void AddScriptAtDocumentStart(const char*) override {}
    void LoadPageFromText(const char*) override {}
    void SetBounds(int, int, int, int, float) override {}
    void EvaluateJavaScript(const char* script) override;

    const std::thread::id mainThread = std::this_thread::get_id();
    webview::WebViewListener* listener = nullptr;
    std::vector<std::string> scripts;
    std::atomic<int> offMainThread{0};
};
