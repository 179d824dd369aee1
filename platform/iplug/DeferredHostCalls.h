#pragma once

#include <atomic>
#include <memory>

#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/IdleTimer.h"
#include "platform/iplug/Plugin.h"

namespace iplug {

// Stands between a plug-in and its format layer: what the plug-in tells its
// host where the host may not be called (Plugin::CanCallHostNow: any thread
// but the main one, and a block on that) is only noted there and passed on
// by a main-thread timer; on the main thread outside a block it passes at
// once. The notes are flags, which any number of threads may raise. The
// page's edit gestures come from the main thread and pass at once.
class DeferredHostCalls : public IHostNotifier
{
public:
    // formatHost is called on the main thread only. Both must outlive this.
    DeferredHostCalls(Plugin& plugin, IHostNotifier& formatHost);

    void ParamChangedByPlugin(int paramIdx, double normalized) override;
    void LatencyChanged(int samples) override;
    void BeginParamEditByPlugin(int paramIdx) override { formatHost.BeginParamEditByPlugin(paramIdx); }
    void EndParamEditByPlugin(int paramIdx) override { formatHost.EndParamEditByPlugin(paramIdx); }
    // The parameter's value goes to the page with the editor's queued
    // traffic, at the plug-in's next idle tick.
    void QueueForEditor(int paramIdx) { plugin.QueueParamValueForEditor(paramIdx); }
    // Ticks on the host's run loop; null stops them. Main thread.
    void RunTimerOn(vst3::IRunLoop* loop) { timer.RunOn(loop); }
    // Or from the host's main-thread idle calls.
    void WakeUp(IdleTimer::Clock::time_point now) { timer.WakeUp(now); }

private:
    void PassNotedCalls();

    Plugin& plugin;
    IHostNotifier& formatHost;
    std::unique_ptr<std::atomic<bool>[]> editNoted;
    std::atomic<bool> latencyNoted{false};
    // Last member: stops before anything it uses goes away.
    IdleTimer timer;
};

} // namespace iplug
