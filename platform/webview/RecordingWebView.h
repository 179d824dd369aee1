#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"

namespace webview {

// A web view without a page engine, for tests: it keeps what it is handed,
// and the test plays the page's part (load finished, messages, closing).
class RecordingWebView final : public WebView
{
public:
    explicit RecordingWebView(WebViewListener& owner) : listener(owner) {}

    void AddScriptAtDocumentStart(const char* script) override { documentStartScripts.emplace_back(script); }
    void LoadPageFromText(const char* html) override
    {
        loadedPages.emplace_back(html);
        scriptsBeforeLoad = scripts.size();
    }
    void EvaluateJavaScript(const char* script) override { scripts.emplace_back(script); }
    void SetBounds(int x, int y, int width, int height, float scale) override
    {
        bounds.push_back({x, y, width, height, scale});
    }

    // The page's side.
    void FinishLoading() { listener.OnPageLoaded(); }
    void PostMessage(const std::string& json) { listener.OnPageMessage(json.c_str()); }
    void CloseFromWindow() { listener.OnWebViewClosed(); }

    struct Bounds
    {
        int x, y, width, height;
        float scale;
        bool operator==(const Bounds&) const = default;
    };

    std::vector<std::string> documentStartScripts;
    std::vector<std::string> loadedPages;
    std::vector<std::string> scripts;
    size_t scriptsBeforeLoad = 0;
    std::vector<Bounds> bounds;

private:
    WebViewListener& listener;
};

// Makes RecordingWebViews, keeps every one it made and reports a set dpi.
class RecordingWebViewFactory final : public WebViewFactory
{
public:
    explicit RecordingWebViewFactory(unsigned dpi = 96) : dpi(dpi) {}

    unsigned WindowDpi() override { return dpi; }
    WebView* CreateWebView(WebViewListener& listener, int width, int height, float scale) override
    {
        views.push_back(std::make_unique<RecordingWebView>(listener));
        views.back()->bounds.push_back({0, 0, width, height, scale});
        live.push_back(views.back().get());
        return views.back().get();
    }
    void DestroyWebView(WebView* view) override { std::erase(live, view); }

    // The last view made, and whether it still exists.
    RecordingWebView& Last() { return *views.back(); }
    bool IsLive(const RecordingWebView& view) const
    {
        return std::find(live.begin(), live.end(), &view) != live.end();
    }
    size_t Made() const { return views.size(); }

    unsigned dpi;

private:
    std::vector<std::unique_ptr<RecordingWebView>> views;
    std::vector<WebView*> live;
};

} // namespace webview
