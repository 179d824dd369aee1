#include "dsp/dynamics/Limiter.h"

#include "dsp/common/Decibels.h"

#include <algorithm>

namespace
{
// True-peak measurement with histogram storage: the library's mode 113.
constexpr int kTruePeakMode = EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;

// The rates the library measures at.
constexpr unsigned long kLowestMeterRate = 16;
constexpr unsigned long kHighestMeterRate = Limiter::kHighestRate;

// The library has no reset, and a new state allocates. The part of the state
// the limiter reads, the true-peak interpolator, remembers at most 24 frames
// (at 96 to 192 kHz; 12 below), so this many silent frames clear it. The
// loudness filters the state also runs are never read.
constexpr int kInterpolatorFlushFrames = 64;
constexpr double kSilentFrames[kInterpolatorFlushFrames * Limiter::kMaxChannels] = {};

void DestroyState(std::atomic<ebur128_state*>& slot)
{
    if (ebur128_state* state = slot.exchange(nullptr))
        ebur128_destroy(&state);
}
}

Limiter::~Limiter()
{
    if (trueMeter != nullptr)
        ebur128_destroy(&trueMeter);
    for (auto* slots : {&slotStates, &retiredStates})
        for (auto& slot : *slots)
            DestroyState(slot);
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
    stateStale.store(true);
}

void Limiter::SetChannels(int count)
{
    channelCount.store(count);
    stateStale.store(true);
}

void Limiter::PrepareStates(std::span<const int> rates, int maxChannels)
{
    for (auto& slot : retiredStates)
        DestroyState(slot);

    for (int r = 0; r < kMaxPreparedRates; ++r)
    {
        const int rate = r < static_cast<int>(rates.size()) ? std::max(rates[r], 0) : 0;
        if (preparedRates[r].exchange(rate) != rate)
            for (int c = 0; c < kMaxChannels; ++c)
                DestroyState(slotStates[r * kMaxChannels + c]);
        if (rate == 0)
            continue;
        for (int channels = 1; channels <= std::min(maxChannels, kMaxChannels); ++channels)
        {
            ebur128_state* fresh = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate),
                                                kTruePeakMode);
            if (ebur128_state* kept = slotStates[r * kMaxChannels + channels - 1].exchange(fresh))
                ebur128_destroy(&kept);
        }
    }
}

int Limiter::SlotOf(int channels, unsigned long rate) const
{
    if (channels < 1 || channels > kMaxChannels)
        return -1;
    for (int r = 0; r < kMaxPreparedRates; ++r)
    {
        const int prepared = preparedRates[r].load();
        if (prepared != 0 && static_cast<unsigned long>(prepared) == rate)
            return r * kMaxChannels + channels - 1;
    }
    return -1;
}

ebur128_state* Limiter::TakePreparedState(int channels, unsigned long rate)
{
    const int slot = SlotOf(channels, rate);
    if (slot < 0)
        return nullptr;
    ebur128_state* state = slotStates[slot].exchange(nullptr);
    // The slot may have been given other settings meanwhile.
    if (state != nullptr && (static_cast<int>(state->channels) != channels || state->samplerate != rate))
    {
        Retire(state);
        return nullptr;
    }
    return state;
}

void Limiter::Shelve(ebur128_state* state)
{
    if (state == nullptr)
        return;
    const int slot = SlotOf(static_cast<int>(state->channels), state->samplerate);
    ebur128_state* expected = nullptr;
    if (slot < 0 || !slotStates[slot].compare_exchange_strong(expected, state))
        Retire(state);
}

void Limiter::Retire(ebur128_state* state)
{
    if (state == nullptr)
        return;
    for (auto& slot : retiredStates)
    {
        ebur128_state* expected = nullptr;
        if (slot.compare_exchange_strong(expected, state))
            return;
    }
    // Nobody has collected the earlier ones: free it here.
    ebur128_destroy(&state);
}

void Limiter::ReplaceState()
{
    // Cleared before the settings are read: a change that lands meanwhile
    // marks the state stale again and is picked up by the next Process.
    stateStale.store(false);
    Shelve(trueMeter);
    trueMeter = nullptr;
    meterChannels = 0;

    const int channels = channelCount.load();
    if (channels < 1 || channels > kMaxChannels)
        return;
    // The library refuses rates outside 16 to 2,822,400 Hz by giving no
    // state, after allocating: they are not asked for, block after block.
    const auto rate = static_cast<unsigned long>(std::max(sampleRate.load(), 0));
    if (rate < kLowestMeterRate || rate > kHighestMeterRate)
        return;
    trueMeter = TakePreparedState(channels, rate);
    if (trueMeter == nullptr)
        trueMeter = ebur128_init(static_cast<unsigned>(channels), rate, kTruePeakMode);
    if (trueMeter != nullptr)
        meterChannels = channels;
}

void Limiter::RestartFromSilence()
{
    ClearEnvelope();
    if (trueMeter != nullptr)
        ebur128_add_frames_double(trueMeter, kSilentFrames, kInterpolatorFlushFrames);
}

void Limiter::Process(double** io, int n)
{
    if (channelCount.load(std::memory_order_relaxed) < 0)
        return;
    if (trueMeter == nullptr || stateStale.load())
        ReplaceState();
    if (trueMeter == nullptr)
        return;

    offset = -offset;
    LimitBlock(io, n);
}
