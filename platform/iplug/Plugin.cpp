#include "platform/iplug/Plugin.h"

#include <algorithm>
#include <cmath>

#include "platform/iplug/ScopedFlushDenormals.h"

namespace iplug {

Plugin::Plugin(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(info, config), IPlugProcessor(config.latency)
{
}

void Plugin::Initialise(std::string_view hostName, int hostVersion)
{
    SetHost(hostName, hostVersion);
    OnParamReset(kSourceReset);
}

bool Plugin::PrepareProcessing(double sampleRate, int maxBlockSize)
{
    if (!SupportsSampleRate(sampleRate))
        return false;
    SetSampleRate(sampleRate);
    SetBlockSize(maxBlockSize);
    processingPrepared.store(true);
    ResetDsp();
    return true;
}

bool Plugin::SupportsSampleRate(double sampleRate) const
{
    return std::isfinite(sampleRate) && sampleRate > 0.0;
}

void Plugin::ProcessHostBlock(double** inputs, double** outputs, int nFrames, int connectedOutputs,
                              std::span<const HostParamChange> automation)
{
    const ScopedFlushDenormals flushDenormals;
    SetAudioCallbackThread(std::this_thread::get_id());
    IMidiMsg midiFromEditor;
    while (TakeMidiMessageFromEditor(midiFromEditor))
        ProcessMidiMsg(midiFromEditor);
    for (const HostParamChange& change : automation)
    {
        if (change.paramIdx < 0 || change.paramIdx >= NParams())
            continue;
        GetParam(change.paramIdx)->SetNormalized(change.normalized);
        OnParamChange(change.paramIdx, kSourceHost, change.sampleOffset);
    }
    // Hosts flush parameter changes with calls that carry no frames and often
    // no buses: such a call is no block, and must not make the plug-in drop
    // and rebuild its per-channel state as if the outputs were disconnected.
    if (nFrames > 0)
    {
        SetConnectedOutputChannels(std::clamp(connectedOutputs, 0, MaxNOutputChannels()));
        ProcessBlock(inputs, outputs, nFrames);
    }
    SetAudioCallbackThread(std::thread::id());
}

void Plugin::SetLatencyAndNotifyHost(int samples)
{
    SetLatency(samples);
    if (IHostNotifier* notifier = GetHostNotifier())
        notifier->LatencyChanged(samples);
}

} // namespace iplug
