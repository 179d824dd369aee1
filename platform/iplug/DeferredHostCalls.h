#pragma once

#include <atomic>
#include <memory>

#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/Plugin.h"

namespace iplug {

// Stands between a plug-in and its format layer: what the plug-in tells its
// host where the host may not be called (Plugin::CanCallHostNow: outside the
// host's main-thread entries, or in a block) is only noted there and passed
// on at the main thread's next entry; inside one, outside a block, it passes
// at once. The notes are flags, which any number of threads may raise. The
// page's edit gestures come with its messages, main-thread entries, and pass
// at once.
class DeferredHostCalls : public IHostNotifier
{
public:
    // formatHost is called on the main thread only. Both must outlive this.
    DeferredHostCalls(Plugin& plugin, IHostNotifier& formatHost);

    void ParamChangedByPlugin(int paramIdx, double normalized) override;
    void LatencyChanged(int samples) override;
    void BeginParamEditByPlugin(int paramIdx) override { formatHost.BeginParamEditByPlugin(paramIdx); }
    void EndParamEditByPlugin(int paramIdx) override { formatHost.EndParamEditByPlugin(paramIdx); }
    // Each noted call once, with the value it has now.
    void PassOnNotedCalls() override;
    // The parameter's value goes to the page with the editor's queued
    // traffic, at the plug-in's next idle tick.
    void QueueForEditor(int paramIdx) { plugin.QueueParamValueForEditor(paramIdx); }

private:
    Plugin& plugin;
    IHostNotifier& formatHost;
    std::unique_ptr<std::atomic<bool>[]> editNoted;
    std::atomic<bool> latencyNoted{false};
};

} // namespace iplug
