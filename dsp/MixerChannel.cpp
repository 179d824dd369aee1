/*
 * One console channel. The block is divided by the drive gain, high-passed, shaped by the mode
 * section and optionally given hiss. It is then high-passed and low-passed again, multiplied back
 * by the drive gain and hard-clipped unless the nonlinear stages are bypassed. Amount and drive
 * set the filter corners and the drive gain, and each setter recomputes what depends on it.
 */
#include "dsp/MixerChannel.h"

#include "dsp/Decibels.h"
#include "dsp/DeskCurves.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Make-up gain of the emphasised drive, kept when its curve is bypassed.
constexpr double kEmphasisedDriveGain = 1.25458;
// Re-centres the offset soft clip: 1 - 2 s(0.5).
constexpr double kEmphasisedDriveOffset = 0.07576568547998053;
} // namespace

MixerChannel::MixerChannel()
    : detune(static_cast<double>(std::rand() % 20 - 9) / 100.0)
{
    UpdateDriveGain();
}

void MixerChannel::SetMode(int newMode)
{
    mode = newMode;
}

void MixerChannel::SetSampleRate(int newRate)
{
    // A floor of 1 keeps PoleFor from dividing by zero.
    rate = std::max(newRate, 1);
    emphasisBank.SetSampleRate(rate);
    UpdateBandLimits();
    UpdateDriveGain();
}

void MixerChannel::UpdateBandLimits()
{
    // For example, detune 0.05 and amount 0.5 give corners of 10.5 Hz before, 50.5 Hz after and a
    // 16000 Hz low-pass.
    const double highPassHz = detune * 10.0 + 10.0;
    preHighPass.SetHighPass(highPassHz, rate);
    postHighPass.SetHighPass(highPassHz + 80.0 * amount, rate);
    lowPass.SetLowPass((detune * 20000.0 + 20000.0) + -10000.0 * amount, rate);
}

void MixerChannel::SetAmount(double newAmount)
{
    amount = newAmount;
    UpdateBandLimits();
    UpdateDriveGain();
}

void MixerChannel::SetDriveDb(double dB)
{
    driveDb = dB;
    UpdateDriveGain();
}

void MixerChannel::SetTrimDb(double dB)
{
    trim = DbToGain(dB);
}

void MixerChannel::SetHissLevel(double level)
{
    hissLevel = level;
}

void MixerChannel::SetHissEnabled(bool on)
{
    hissEnabled.store(on);
}

void MixerChannel::SetNonlinearBypass(bool on)
{
    nonlinearBypass = on;
}

void MixerChannel::UpdateDriveGain()
{
    // Amount reduces how much of driveDb applies: at amount 1, 12 dB of drive becomes 6 dB.
    driveGain = DbToGain(driveDb + (-0.5 * amount) * driveDb);
}

void MixerChannel::Process(double* samples, int n)
{
    if (n <= 0)
        return;
    // The linear filters see the block lowered by the drive gain. Multiplying back afterwards
    // restores the level, so only the mode section works at the lowered level, and the final clip
    // at the restored one.
    const double inverseDrive = 1.0 / driveGain;
    for (int k = 0; k < n; ++k)
        samples[k] *= inverseDrive;
    preHighPass.Process(samples, n);
    ApplyModeSection(samples, n);
    if (hissEnabled.load())
        hiss.AddHiss(samples, n, hissLevel);
    postHighPass.Process(samples, n);
    lowPass.Process(samples, n);
    for (int k = 0; k < n; ++k)
        samples[k] *= driveGain;
    if (!nonlinearBypass)
    {
        for (int k = 0; k < n; ++k)
            samples[k] = DeskHardClip(samples[k]);
    }
}

void MixerChannel::ApplyModeSection(double* samples, int n)
{
    switch (mode)
    {
    case kMixerModeSoftClip:
    case kMixerModeTableShaper:
    {
        // The table shaper's curves are not built, so mode 2 keeps its trim only.
        const bool curve = mode == kMixerModeSoftClip && !nonlinearBypass;
        for (int k = 0; k < n; ++k)
        {
            const double x = samples[k] * trim;
            samples[k] = curve ? DeskLimitedSoftClip(x) : x;
        }
        break;
    }
    case kMixerModeEmphasisedDrive:
        // When bypassed, the emphasis bank and curve are skipped, but trim and the make-up gain
        // still apply.
        if (!nonlinearBypass)
            emphasisBank.ProcessClipped(samples, n);
        for (int k = 0; k < n; ++k)
        {
            double x = samples[k] * trim;
            if (!nonlinearBypass)
            {
                // x is mapped into the clip around 0.5, and 2g - 1 maps the result back to a
                // bipolar range.
                const double g = DeskLimitedSoftClip(0.5 * x + 0.5);
                x = g + g - 1.0 + kEmphasisedDriveOffset;
            }
            samples[k] = x * kEmphasisedDriveGain;
        }
        break;
    default:
        break;
    }
}
