/*
 * Runs the automatic-gain stage shared by the level meters. Process has the derived detector's
 * Measure store the block's level in dB, then, while apply gain is on, derives a target gain from
 * that level and scales every sample by a smoothed copy of it. Without hold, only a level above
 * the reference level moves the target. With hold, every block moves it except the one that arms
 * the latch.
 */
#include "dsp/meters/AutoGainBase.h"

#include "dsp/common/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
// The automatic-gain stage never raises a block by more than this.
constexpr double kGainCeilingDb = 30.0;
// Time constant of the gain smoother, in seconds.
constexpr double kGainSmootherSeconds = 0.6;
// Level-to-reference ratios inside which a held stage keeps its gain.
constexpr double kHoldWindowLow = 0.8;
constexpr double kHoldWindowHigh = 1.2;
}

double AutoGainBase::GetLevelDb() const
{
    return levelDb.load(std::memory_order_relaxed);
}

void AutoGainBase::StoreLevel(double dB)
{
    levelDb.store(dB, std::memory_order_relaxed);
}

void AutoGainBase::SetChannels(int count)
{
    channels = count;
}

void AutoGainBase::SetSampleRate(int rate)
{
    sampleRate = rate;
    // This is a one-pole coefficient for a 0.6 s time constant, used for both rise and fall. At
    // 44100 Hz it is exp(-1/26460), so each sample moves the gain about 1/26460 of the way to the
    // target.
    const double coefficient = std::exp(-1.0 / (static_cast<double>(sampleRate) * kGainSmootherSeconds));
    gainSmoother.riseCoefficient = coefficient;
    gainSmoother.fallCoefficient = coefficient;
    SetDetectorSampleRate(rate);
}

void AutoGainBase::Reset()
{
    targetGain = 1.0;
    referenceLevelDb = -100.0;
    // The smoothed gain restarts from 0, so after Reset the output ramps up from silence.
    gainSmoother.value = 0.0;
    ResetDetector();
}

void AutoGainBase::SetGateDb(double dB)
{
    gateDb = dB;
}

void AutoGainBase::SetTargetLevelDb(double dB)
{
    targetLevelDb = dB;
}

void AutoGainBase::SetHold(bool on)
{
    hold = on;
}

void AutoGainBase::SetApplyGain(bool on)
{
    applyGain = on;
}

void AutoGainBase::Process(double** channelArrays, int n)
{
    Measure(channelArrays, n);
    ApplyGainIfOn(channelArrays, n);
}

void AutoGainBase::ApplyGainIfOn(double** channelArrays, int n)
{
    if (applyGain)
        ApplyAutomaticGain(channelArrays, n);
}

void AutoGainBase::ApplyAutomaticGain(double** channelArrays, int n)
{
    const double level = GetLevelDb();
    // Both values are in dB, so a level of -24 against a reference of -25 gives 0.96, which is
    // inside the hold window.
    const double ratio = level / referenceLevelDb;
    if (hold && ratio > kHoldWindowLow && ratio < kHoldWindowHigh)
    {
        // The first block inside the window only arms the hold.
        if (!latch)
        {
            latch = true;
            // Returning here skips the gain loop below, so this block is left unscaled.
            return;
        }
        UpdateTargetGain(level);
    }
    else if (level > referenceLevelDb || hold)
    {
        UpdateTargetGain(level);
    }

    for (int k = 0; k < n; ++k)
    {
        const double gain = gainSmoother.Step(std::fabs(targetGain));
        for (int j = 0; j < channels; ++j)
            channelArrays[j][k] *= gain;
    }
}

void AutoGainBase::UpdateTargetGain(double level)
{
    if (level < gateDb)
        return;
    referenceLevelDb = level;
    // With a target of -18 dB, a level of -30 dB gives +12 dB. A level of -60 dB would need 42 dB,
    // which is capped at 30.
    targetGain = DbToGain(std::min(targetLevelDb - level, kGainCeilingDb));
}
