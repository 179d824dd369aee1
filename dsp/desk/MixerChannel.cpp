#include "dsp/desk/MixerChannel.h"

#include "dsp/common/Decibels.h"
#include "dsp/desk/DeskCurves.h"
#include "dsp/desk/DeskCurvesPair.h"
#include "dsp/desk/FirstOrderFilterPair.h"

#include <algorithm>
#include <cstdlib>

#include <emmintrin.h>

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

void MixerChannel::ClearHistories()
{
    emphasisBank.ClearHistories();
    preHighPass.ClearHistory();
    postHighPass.ClearHistory();
    lowPass.ClearHistory();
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

void MixerChannel::ProcessPair(MixerChannel& left, MixerChannel& right, double* l, double* r, int n)
{
    if (&left == &right || l == r || left.mode != right.mode || left.nonlinearBypass != right.nonlinearBypass)
    {
        left.Process(l, n);
        right.Process(r, n);
        return;
    }
    if (n <= 0)
        return;
    const __m128d trimGain = _mm_set_pd(right.trim, left.trim);
    switch (left.mode)
    {
    case kMixerModeSoftClip:
        if (!left.nonlinearBypass)
        {
            RunStepsPair<true, true>(left, right, l, r, n,
                                     [trimGain](__m128d x) { return DeskLimitedSoftClipPair(_mm_mul_pd(x, trimGain)); });
            break;
        }
        [[fallthrough]];
    case kMixerModeTableShaper:
        RunStepsPair<true, true>(left, right, l, r, n, [trimGain](__m128d x) { return _mm_mul_pd(x, trimGain); });
        break;
    case kMixerModeEmphasisedDrive:
    {
        const __m128d modeGain = _mm_set1_pd(kEmphasisedDriveGain);
        if (left.nonlinearBypass)
        {
            RunStepsPair<true, true>(left, right, l, r, n, [trimGain, modeGain](__m128d x) {
                return _mm_mul_pd(_mm_mul_pd(x, trimGain), modeGain);
            });
            break;
        }
        RunStepsPair<true, false>(left, right, l, r, n, [](__m128d x) { return x; });
        left.emphasisBank.ProcessClipped(l, n);
        right.emphasisBank.ProcessClipped(r, n);
        RunStepsPair<false, true>(left, right, l, r, n, [trimGain, modeGain](__m128d x) {
            const __m128d half = _mm_set1_pd(0.5);
            const __m128d g = DeskLimitedSoftClipPair(_mm_add_pd(_mm_mul_pd(half, _mm_mul_pd(x, trimGain)), half));
            const __m128d centred = _mm_add_pd(_mm_sub_pd(_mm_add_pd(g, g), _mm_set1_pd(1.0)),
                                               _mm_set1_pd(kEmphasisedDriveOffset));
            return _mm_mul_pd(centred, modeGain);
        });
        break;
    }
    default:
        RunStepsPair<true, true>(left, right, l, r, n, [](__m128d x) { return x; });
        break;
    }
}

// RunSteps for both channels, lane 0 left and lane 1 right. Each channel's
// hiss words advance exactly as they would in its own pass; a lane without
// hiss keeps its sample untouched rather than adding zero, which would turn
// -0 into +0.
template <bool Front, bool Back, class Section>
void MixerChannel::RunStepsPair(MixerChannel& left, MixerChannel& right, double* l, double* r, int n,
                                Section section)
{
    const __m128d inverseDrive = _mm_set_pd(1.0 / right.driveGain, 1.0 / left.driveGain);
    const __m128d exitDrive = _mm_set_pd(right.driveGain, left.driveGain);
    const bool hissLeft = Back && left.hissEnabled.load();
    const bool hissRight = Back && right.hissEnabled.load();
    const __m128d hissLanes = _mm_castsi128_pd(_mm_set_epi64x(hissRight ? -1 : 0, hissLeft ? -1 : 0));
    const double hissScaleLeft = left.hiss.ValueScale(left.hissLevel);
    const double hissScaleRight = right.hiss.ValueScale(right.hissLevel);
    const bool clip = !left.nonlinearBypass;
    FirstOrderFilterPair pre(left.preHighPass, right.preHighPass);
    FirstOrderFilterPair post(left.postHighPass, right.postHighPass);
    FirstOrderFilterPair low(left.lowPass, right.lowPass);
    HissNoiseGenerator noiseLeft = left.hiss;
    HissNoiseGenerator noiseRight = right.hiss;
    for (int k = 0; k < n; ++k)
    {
        __m128d x = _mm_set_pd(r[k], l[k]);
        if constexpr (Front)
            x = pre.Step(_mm_mul_pd(x, inverseDrive));
        x = section(x);
        if constexpr (Back)
        {
            if (hissLeft || hissRight)
            {
                const double hl = hissLeft ? noiseLeft.NextValue(hissScaleLeft) : 0.0;
                const double hr = hissRight ? noiseRight.NextValue(hissScaleRight) : 0.0;
                const __m128d withHiss = _mm_add_pd(x, _mm_set_pd(hr, hl));
                x = _mm_or_pd(_mm_and_pd(hissLanes, withHiss), _mm_andnot_pd(hissLanes, x));
            }
            x = _mm_mul_pd(low.Step(post.Step(x)), exitDrive);
            if (clip)
                x = DeskHardClipPair(x);
        }
        _mm_storel_pd(&l[k], x);
        _mm_storeh_pd(&r[k], x);
    }
    pre.StoreHistories(left.preHighPass, right.preHighPass);
    post.StoreHistories(left.postHighPass, right.postHighPass);
    low.StoreHistories(left.lowPass, right.lowPass);
    left.hiss = noiseLeft;
    right.hiss = noiseRight;
}
