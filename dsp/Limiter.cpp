#include "dsp/Limiter.h"

#include "dsp/Decibels.h"

#include <algorithm>

namespace
{
// True-peak measurement with histogram storage: the library's mode 113.
constexpr int kTruePeakMode = EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;
}

Limiter::~Limiter()
{
    if (trueMeter != nullptr)
        ebur128_destroy(&trueMeter);
}

void Limiter::SetInputGainDb(double dB)
{
    inputGain = DbToGain(dB);
}

void Limiter::SetThresholdDb(double dB)
{
    threshold = DbToGain(dB);
}

void Limiter::SetSampleRate(int rate)
{
    sampleRate.store(rate);
    RequestStateRecreation();
}

void Limiter::SetChannels(int count)
{
    channelCount.store(count);
    RequestStateRecreation();
}

void Limiter::RequestStateRecreation()
{
    stateStale.store(true);
    std::unique_lock lock(stateMutex, std::try_to_lock);
    if (lock.owns_lock())
        RecreateStateLocked();
}

void Limiter::RecreateStateLocked()
{
    // Cleared before the settings are read: a change that lands meanwhile
    // marks the state stale again and is picked up by the next Process.
    stateStale.store(false);
    if (trueMeter != nullptr)
        ebur128_destroy(&trueMeter);
    meterChannels = 0;

    const int channels = channelCount.load();
    if (channels < 1 || channels > kMaxChannels)
        return;
    // The library refuses rates outside 16 to 2,822,400 Hz by giving no state.
    trueMeter = ebur128_init(static_cast<unsigned>(channels),
                             static_cast<unsigned long>(std::max(sampleRate.load(), 0)), kTruePeakMode);
    if (trueMeter != nullptr)
        meterChannels = channels;
}

void Limiter::Process(double** io, int n)
{
    if (channelCount.load(std::memory_order_relaxed) < 0)
        return;

    std::unique_lock lock(stateMutex, std::try_to_lock);
    if (!lock.owns_lock())
    {
        // Another thread is re-creating the state: keep the level steady
        // rather than wait for it.
        ApplyHeldGain(io, n);
        return;
    }
    if (trueMeter == nullptr || stateStale.load())
        RecreateStateLocked();
    if (trueMeter == nullptr)
        return;

    offset = -offset;
    LimitBlock(io, n);
}

void Limiter::ApplyHeldGain(double** io, int n) const
{
    const int channels = channelCount.load(std::memory_order_relaxed);
    if (channels < 1 || channels > kMaxChannels)
        return;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            io[c][i] = (io[c][i] + offset) * inputGain * lastGain;
}
