#pragma once

#include <string>

#include "platform/iplug/IWebViewPage.h"

namespace iplug {

// The editor side of a plug-in: script texts go to the page in the web view
// while one is loaded and are dropped otherwise. Main thread only.
class WebViewEditorDelegate
{
public:
    virtual ~WebViewEditorDelegate() = default;

    // The editor calls these when its page has loaded and when it goes away.
    void AttachPage(IWebViewPage* loadedPage) { page = loadedPage; }
    void DetachPage() { page = nullptr; }
    bool HasPage() const { return page != nullptr; }

    void EvaluateJavaScript(const std::string& script)
    {
        if (page != nullptr)
            page->EvaluateScript(script);
    }

private:
    IWebViewPage* page = nullptr;
};

} // namespace iplug
