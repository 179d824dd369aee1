#pragma once

#include "platform/iplug/WebViewEditorDelegate.h"

namespace iplug {

// One of the host's main-thread entries into an instance, for as long as it
// lives: inside it the host is called and page scripts run directly. On
// entry, what the instance noted for its host elsewhere goes out first, so
// the entry answers with it (the latency a resume reports is current).
class MainThreadEntry
{
public:
    explicit MainThreadEntry(WebViewEditorDelegate& plugin) : plugin(plugin), entered(plugin.EnterMainThread())
    {
        if (entered)
            plugin.PassOnDeferredNotices();
    }
    ~MainThreadEntry()
    {
        if (entered)
            plugin.LeaveMainThread();
    }
    MainThreadEntry(const MainThreadEntry&) = delete;
    MainThreadEntry& operator=(const MainThreadEntry&) = delete;

private:
    WebViewEditorDelegate& plugin;
    const bool entered;
};

} // namespace iplug
