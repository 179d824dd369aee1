/*
 * Serves as both factory and web view. Creating the view returns the window itself and remembers
 * its listener, which FinishLoading then tells that the page has loaded.
 */
#include "host/validate/ScriptWatchingWindow.h"

#include <algorithm>

webview::WebView* ScriptWatchingWindow::CreateWebView(webview::WebViewListener& owner, int, int, float)
{
    listener = &owner;
    return this;
}

void ScriptWatchingWindow::FinishLoading()
{
    if (listener != nullptr)
        listener->OnPageLoaded();
}

int ScriptWatchingWindow::CountStartingWith(std::string_view start) const
{
    return static_cast<int>(
        std::count_if(scripts.begin(), scripts.end(), [start](const std::string& s) { return s.starts_with(start); }));
}

bool ScriptWatchingWindow::Ran(std::string_view script) const
{
    return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
}

void ScriptWatchingWindow::EvaluateJavaScript(const char* script)
{
    // Scripts from other threads are only counted, so Ran and CountStartingWith see main-thread
    // scripts alone.
    if (std::this_thread::get_id() != mainThread)
        offMainThread.fetch_add(1);
    else
        scripts.emplace_back(script);
}
