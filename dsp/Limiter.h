#pragma once

#include <ebur128.h>

#include <atomic>
#include <mutex>

// Base of the true-peak limiters: raises the block by an input gain, measures
// the true peak of every frame with libebur128 and lets the derived class turn
// that peak into an envelope and a gain for the frame.
//
// Threads: the setters may run on the main thread while blocks are processed
// on the audio thread. The true-peak state lives under stateMutex, but no
// caller ever waits for it: whoever finds it taken leaves the re-creation to
// the next Process, and Process itself gets through a busy block with the
// last gain instead of measuring.
class Limiter
{
public:
    // A frame is gathered in a fixed array of this many samples.
    static constexpr int kMaxChannels = 8;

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

    // Limits io[0..channels-1][0..n-1] in place.
    void Process(double** io, int n);

protected:
    virtual double DetectEnvelope(double peak) = 0;
    virtual double ComputeGain(double envelope) = 0;

    double inputGain = 1.0;
    double threshold = 1.0;
    double releaseMs = 500.0;
    // Guards trueMeter and meterChannels.
    std::mutex stateMutex;

private:
    void RequestStateRecreation();
    void RecreateStateLocked();
    void ApplyHeldGain(double** io, int n) const;

    std::atomic<int> sampleRate{0};
    std::atomic<int> channelCount{-1};
    // Set by every settings change, cleared by the re-creation that follows it.
    std::atomic<bool> stateStale{false};
    ebur128_state* trueMeter = nullptr;
    int meterChannels = 0;
    // Keeps denormals out of the library's filters; flips sign every block so
    // it adds no DC.
    double offset = 1e-15;
    double lastGain = 1.0;
};
