#pragma once

#include "dsp/eq/EqFilterType.h"
#include "platform/dspfilters/DirectFormII.h"
#include "platform/dspfilters/Filter.h"
#include "platform/dspfilters/Params.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// One band of the desk equaliser: one of twenty filter types (EqFilterType)
// applied in place to one or two channels. The band keeps a smoothed design
// per type and channel and writes every setting into all twenty types, so a
// type change needs no further work; each change glides over the next 1024
// samples a design processes.
//
// Until its setters are applied, a new band filters as a band shelf at the
// designs' defaults (44100 Hz, 2000 Hz, -6 dB, 1 octave), not at its own
// stored settings.
//
// A frequency near or beyond half the rate, where the designs break down, is
// designed as the tape stages are (StageFrequency), also when a lower rate
// arrives later.
//
// Threads: setters may be called from any thread. They only store the value
// and mark it pending; Process applies what is pending at its start, so the
// designs are touched by the processing thread alone. No lock is involved, so
// a change applies in the block it arrives in whatever other bands and
// threads do.
class EqFilterBand
{
public:
    EqFilterBand();

    // Codes outside EqFilterType are ignored.
    void SetType(std::int32_t code);
    void SetSampleRate(std::int32_t rate);
    void SetFrequency(std::int32_t hz);
    void SetGainDb(double db);
    // Q, or what a type makes of it: a shelf's slope, or a bandwidth in octaves.
    void SetQ(double q);
    // 1 or 2; channels beyond the band's two are not processed.
    void SetChannels(std::int32_t count);

    void Process(double* const* io, std::int32_t n);

    // Processing thread: restarts every design's filter history from
    // silence; settings and glides stay.
    void ClearHistories();

    // Process on bands[0], then bands[1], ... over the same block, with the
    // same results bit for bit. Bands that filter with one fixed section each
    // (the shelves outside a glide) and share a channel count run together,
    // sample by sample, which overlaps their recursions; the others run
    // through their own Process.
    static void ProcessSeries(EqFilterBand* const* bands, int count, double* const* io, std::int32_t n);

private:
    static constexpr int kMaxChannels = 2;

    // What a band filters the next block with, once its pending updates are applied.
    struct Prepared
    {
        int code = 0;
        int channels = 0;
        // One link per channel while every channel runs one fixed section;
        // empty otherwise.
        std::array<Dsp::DirectFormII::Link, kMaxChannels> links{};
    };

    Prepared Prepare();
    void ProcessPrepared(const Prepared& prepared, double* const* io, std::int32_t n);

    void ApplyPendingUpdates();
    void ApplySampleRate();
    void ApplyOrders(std::uint32_t typeMask);
    // The designs' frequency: the requested one, moved as StageFrequency
    // moves it near and beyond half the rate.
    void ApplyDesignFrequency();
    void UpdateFrequency();
    void UpdateGain();
    void UpdateQ();
    void SetOnAllDesigns(int paramId, double value);

    std::array<std::array<std::unique_ptr<Dsp::Filter>, kMaxChannels>, kNumEqFilterTypes> designs;

    std::atomic<std::int32_t> typeCode{kEqRbjBandShelf};
    std::atomic<std::int32_t> sampleRate{44100};
    std::atomic<std::int32_t> frequency{1000};
    std::atomic<std::int32_t> channelCount{kMaxChannels};
    std::atomic<double> gainDb{0.0};
    std::atomic<double> q{0.707};

    std::atomic<bool> sampleRatePending{false};
    std::atomic<bool> frequencyPending{false};
    std::atomic<bool> gainPending{false};
    std::atomic<bool> qPending{false};
    // One bit per type code whose designs still need the order SetType gives them.
    std::atomic<std::uint32_t> orderPendingTypes{0};

    // Processing thread only: the rate the designs were given, the frequency
    // last requested of them and the one they were given, which differ only
    // near and beyond half the rate.
    double appliedDesignRate = Dsp::defaultParamValue(Dsp::idSampleRate);
    double requestedDesignHz = Dsp::defaultParamValue(Dsp::idFrequency);
    double appliedDesignHz = Dsp::defaultParamValue(Dsp::idFrequency);
};
