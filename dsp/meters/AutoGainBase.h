#pragma once

#include "dsp/dynamics/EnvelopeFollower.h"

#include <atomic>

// Level meter with an optional automatic-gain stage. A derived class supplies
// the detector; Process measures every block and, while apply gain is on,
// steers the block towards the target level.
//
// Threads: Process runs on the audio thread and the setters never during a
// measurement; GetLevelDb may be called from any thread and sees the previous
// or the latest block's level.
class AutoGainBase
{
public:
    AutoGainBase() = default;
    AutoGainBase(const AutoGainBase&) = delete;
    AutoGainBase& operator=(const AutoGainBase&) = delete;
    virtual ~AutoGainBase() = default;

    virtual double GetLevelDb() const;
    // Measures n frames of the first `channels` arrays and returns the level.
    virtual double Measure(double** channelArrays, int n) = 0;

    void SetChannels(int count);
    void SetSampleRate(int rate);
    // Clears the detector and the automatic-gain stage.
    void Reset();
    void SetGateDb(double dB);
    void SetTargetLevelDb(double dB);
    void SetHold(bool on);
    void SetApplyGain(bool on);

    void Process(double** channelArrays, int n);

protected:
    virtual void SetDetectorSampleRate(int rate) = 0;
    virtual void ResetDetector() = 0;

    void StoreLevel(double dB);
    // The part of Process after the measurement.
    void ApplyGainIfOn(double** channelArrays, int n);

    int channels = 0;

private:
    void ApplyAutomaticGain(double** channelArrays, int n);
    void UpdateTargetGain(double levelDb);

    double targetLevelDb = 0.0;
    std::atomic<double> levelDb{-120.0};
    double targetGain = 1.0;
    double referenceLevelDb = -100.0;
    double gateDb = -120.0;
    int sampleRate = 44100;
    EnvelopeFollower gainSmoother;
    bool hold = false;
    bool latch = false;
    bool applyGain = false;
};
