#pragma once

#include <ebur128.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

// Base of the true-peak limiters: raises the block by an input gain, measures
// the true peak of every frame with libebur128 and lets the derived class turn
// that peak into an envelope and a gain for the frame.
//
// Threads: the setters may run on the main thread while blocks are processed
// on the audio thread. A new channel count or rate only marks the true-peak
// state stale; Process, on the audio thread, swaps in the state for the new
// settings at its next block, and it alone touches the state in use.
// Creating and destroying a state allocates, so PrepareStates makes one fresh
// state per rate and channel count ahead of time, off the audio thread, and
// frees the ones Process let go of. The hand-over goes through atomic slots,
// without a lock. Each slot keeps its state across changes: coming back to
// settings used since the last PrepareStates takes up their state where it
// was left, so the result depends on the order of changes only, never on
// when another thread ran. Process allocates only for settings nobody
// prepared.
class Limiter
{
public:
    // A frame is gathered in a fixed array of this many samples.
    static constexpr int kMaxChannels = 8;
    // The highest rate libebur128 measures at. Above it the limiter has no
    // true-peak state and passes blocks unchanged, without its input gain.
    static constexpr int kHighestRate = 2822400;

    Limiter() = default;
    Limiter(const Limiter&) = delete;
    Limiter& operator=(const Limiter&) = delete;
    virtual ~Limiter();

    void SetInputGainDb(double dB);
    virtual void SetReleaseMs(double ms) = 0;
    virtual void SetThresholdDb(double dB);
    // Stores the rate and restarts the true-peak measurement.
    virtual void SetSampleRate(int rate);
    // 1 to kMaxChannels; any other count leaves blocks unchanged.
    void SetChannels(int count);

    // Off the audio thread, while no block is processed: frees the states
    // Process let go of and makes a fresh state ready for each of the rates
    // (up to kMaxPreparedRates) with each channel count from 1 to
    // maxChannels, in place of any state kept for them.
    void PrepareStates(std::span<const int> rates, int maxChannels);

    static constexpr int kMaxPreparedRates = 4;

    // Limits io[0..channels-1][0..n-1] in place.
    void Process(double** io, int n);

    // Audio thread, without allocating: after a block that left values that
    // are not finite behind, the envelope and the true-peak measurement
    // start again from silence.
    void RestartFromSilence();

protected:
    virtual double DetectEnvelope(double peak) = 0;
    virtual double ComputeGain(double envelope) = 0;
    virtual void ClearEnvelope() = 0;

    // The frames of a block, measured and scaled one by one, once the
    // true-peak state is ready: the derived class runs LimitFrames with its
    // two hooks above, made final so that they are called directly rather
    // than through two indirect calls per frame.
    virtual void LimitBlock(double** io, int n) = 0;

    // For each frame: raise it by the input gain, add it to the true-peak
    // state, read every channel's peak and scale the frame by
    // gainOfPeak(largest peak). Lasting values are copied into locals first:
    // across the library calls the compiler would otherwise reload them for
    // every frame.
    template <class GainOfPeak>
    void LimitFrames(double** io, int n, GainOfPeak gainOfPeak)
    {
        // One and two channels, what the plug-in runs, get loops of fixed length.
        switch (meterChannels)
        {
            case 1: return LimitFramesOf<1>(io, n, gainOfPeak);
            case 2: return LimitFramesOf<2>(io, n, gainOfPeak);
            default: return LimitFramesOf<0>(io, n, gainOfPeak);
        }
    }

    double inputGain = 1.0;
    double threshold = 1.0;
    double releaseMs = 500.0;

private:
    static constexpr int kStateSlots = kMaxPreparedRates * kMaxChannels;

    // Audio thread: a fresh state for the current settings in place of the
    // one in use.
    void ReplaceState();
    // The slot for these settings, -1 when none was prepared.
    int SlotOf(int channels, unsigned long rate) const;
    ebur128_state* TakePreparedState(int channels, unsigned long rate);
    // Keeps a state that goes out of use in its slot, for a later return to
    // its settings; a fresh state already there stays instead.
    void Shelve(ebur128_state* state);
    // Hands a state to PrepareStates to free.
    void Retire(ebur128_state* state);

    // Channels: the channel count, or 0 to take it from meterChannels.
    template <int Channels, class GainOfPeak>
    void LimitFramesOf(double** io, int n, GainOfPeak gainOfPeak)
    {
        ebur128_state* const meter = trueMeter;
        const int channels = Channels > 0 ? Channels : meterChannels;
        const double frameOffset = offset;
        const double gainIn = inputGain;
        double* samples[kMaxChannels];
        std::copy_n(io, channels, samples);

        double frame[kMaxChannels];
        double gain = lastGain;
        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < channels; ++c)
                frame[c] = (samples[c][i] + frameOffset) * gainIn;
            ebur128_add_frames_double(meter, frame, 1);

            // The library reports the larger of the interpolated and the
            // sample peak of the frame just added.
            double peak = 0.0;
            for (int c = 0; c < channels; ++c)
            {
                double channelPeak = 0.0;
                ebur128_prev_true_peak(meter, static_cast<unsigned>(c), &channelPeak);
                peak = std::max(peak, channelPeak);
            }

            gain = gainOfPeak(peak);
            for (int c = 0; c < channels; ++c)
                samples[c][i] = frame[c] * gain;
        }
        lastGain = gain;
    }

    std::atomic<int> sampleRate{0};
    std::atomic<int> channelCount{-1};
    // Set by every settings change, cleared by the re-creation that follows it.
    std::atomic<bool> stateStale{false};
    // The state in use and its channel count: Process's alone.
    ebur128_state* trueMeter = nullptr;
    int meterChannels = 0;
    // States waiting for their settings, by slot: rate index times
    // kMaxChannels plus channels minus one. The rates are those of the last
    // PrepareStates; 0 for an unused entry. While Process uses a slot's
    // settings the slot is empty, or holds the fresh state of a later
    // PrepareStates.
    std::array<std::atomic<int>, kMaxPreparedRates> preparedRates{};
    std::array<std::atomic<ebur128_state*>, kStateSlots> slotStates{};
    // States waiting for PrepareStates to free them.
    std::array<std::atomic<ebur128_state*>, kStateSlots> retiredStates{};
    // Keeps denormals out of the library's filters; flips sign every block so
    // it adds no DC.
    double offset = 1e-15;
    double lastGain = 1.0;
};
