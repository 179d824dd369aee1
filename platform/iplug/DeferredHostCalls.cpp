/*
 * Routes plug-in notifications straight to the format layer or into atomic flags, depending on
 * Plugin::CanCallHostNow, and later replays the raised flags. editNoted holds one flag per
 * parameter, sized from NParams at construction.
 */
#include "platform/iplug/DeferredHostCalls.h"

namespace iplug {

DeferredHostCalls::DeferredHostCalls(Plugin& plugin, IHostNotifier& formatHost)
    : plugin(plugin), formatHost(formatHost),
      editNoted(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(plugin.NParams())))
{
}

void DeferredHostCalls::ParamChangedByPlugin(int paramIdx, double normalized)
{
    if (plugin.CanCallHostNow())
        formatHost.ParamChangedByPlugin(paramIdx, normalized);
    else
        editNoted[static_cast<size_t>(paramIdx)].store(true);
}

void DeferredHostCalls::LatencyChanged(int samples)
{
    if (plugin.CanCallHostNow())
        formatHost.LatencyChanged(samples);
    else
        latencyNoted.store(true);
}

void DeferredHostCalls::PassOnNotedCalls()
{
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        // exchange clears each flag as it reads it, so several changes before a pass send one call
        // with the current value.
        if (editNoted[static_cast<size_t>(i)].exchange(false))
            formatHost.ParamChangedByPlugin(i, plugin.GetParam(i)->GetNormalized());
    }
    if (latencyNoted.exchange(false))
        formatHost.LatencyChanged(plugin.GetLatency());
}

} // namespace iplug
