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
    rate = std::max(newRate, 1);
    emphasisBank.SetSampleRate(rate);
    UpdateBandLimits();
    UpdateDriveGain();
}

void MixerChannel::UpdateBandLimits()
{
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
    driveGain = DbToGain(driveDb + (-0.5 * amount) * driveDb);
}

void MixerChannel::Process(double* samples, int n)
{
    if (n <= 0)
        return;
    const double trimGain = trim;
    switch (mode)
    {
    case kMixerModeSoftClip:
        if (!nonlinearBypass)
        {
            RunSteps<true, true>(samples, n, [trimGain](double x) { return DeskLimitedSoftClip(x * trimGain); });
            break;
        }
        [[fallthrough]];
    // The table shaper's curves are not built, so mode 2 keeps its trim only.
    case kMixerModeTableShaper:
        RunSteps<true, true>(samples, n, [trimGain](double x) { return x * trimGain; });
        break;
    case kMixerModeEmphasisedDrive:
        if (nonlinearBypass)
        {
            RunSteps<true, true>(samples, n, [trimGain](double x) { return (x * trimGain) * kEmphasisedDriveGain; });
            break;
        }
        // The emphasis bank filters the whole block between the DC blocker
        // and the curve.
        RunSteps<true, false>(samples, n, [](double x) { return x; });
        emphasisBank.ProcessClipped(samples, n);
        RunSteps<false, true>(samples, n, [trimGain](double x) {
            const double g = DeskLimitedSoftClip(0.5 * (x * trimGain) + 0.5);
            return ((g + g - 1.0) + kEmphasisedDriveOffset) * kEmphasisedDriveGain;
        });
        break;
    default:
        RunSteps<true, true>(samples, n, [](double x) { return x; });
        break;
    }
}

// All steps of the channel per sample, with every filter history and the
// hiss words in registers: `Front` runs the entry drive and the DC blocker,
// `section` the mode's trim and curve, `Back` the hiss, the band limits, the
// exit drive and the output clip. Each step sees the same values in the same
// order as it would running over the whole block on its own.
template <bool Front, bool Back, class Section>
void MixerChannel::RunSteps(double* samples, int n, Section section)
{
    const double inverseDrive = 1.0 / driveGain;
    const double exitDrive = driveGain;
    const bool addHiss = Back && hissEnabled.load();
    const double hissScale = hiss.ValueScale(hissLevel);
    const bool clip = !nonlinearBypass;
    FirstOrderFilter pre = preHighPass;
    FirstOrderFilter post = postHighPass;
    FirstOrderFilter low = lowPass;
    HissNoiseGenerator noise = hiss;
    for (int k = 0; k < n; ++k)
    {
        double x = samples[k];
        if constexpr (Front)
            x = pre.Step(x * inverseDrive);
        x = section(x);
        if constexpr (Back)
        {
            if (addHiss)
                x += noise.NextValue(hissScale);
            x = low.Step(post.Step(x)) * exitDrive;
            if (clip)
                x = DeskHardClip(x);
        }
        samples[k] = x;
    }
    preHighPass = pre;
    postHighPass = post;
    lowPass = low;
    hiss = noise;
}
