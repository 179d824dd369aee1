#include "dsp/desk/MixerChannel.h"

#include "dsp/common/Decibels.h"
#include "dsp/desk/DeskCurves.h"
#include "dsp/desk/FirstOrderFilterLanes.h"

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

void MixerChannel::ClearHistories()
{
    emphasisBank.ClearHistories();
    preHighPass.ClearHistory();
    postHighPass.ClearHistory();
    lowPass.ClearHistory();
}

void MixerChannel::Process(double* samples, int n)
{
    ProcessLanes<1>({this}, {samples}, n);
}

void MixerChannel::ProcessPair(MixerChannel& left, MixerChannel& right, double* l, double* r, int n)
{
    if (&left == &right || l == r || left.mode != right.mode || left.nonlinearBypass != right.nonlinearBypass)
    {
        left.Process(l, n);
        right.Process(r, n);
        return;
    }
    ProcessLanes<2>({&left, &right}, {l, r}, n);
}

template <int Lanes>
void MixerChannel::ProcessLanes(const std::array<MixerChannel*, Lanes>& channels,
                                const std::array<double*, Lanes>& samples, int n)
{
    if (n <= 0)
        return;
    const MixerChannel& first = *channels[0];
    const Simd::Lanes<Lanes> trimGain = Simd::Gather<Lanes>([&](int lane) { return channels[lane]->trim; });
    switch (first.mode)
    {
    case kMixerModeSoftClip:
        if (!first.nonlinearBypass)
        {
            RunSteps<Lanes, true, true>(channels, samples, n,
                                        [trimGain](auto x) { return DeskLimitedSoftClip(x * trimGain); });
            break;
        }
        [[fallthrough]];
    // The table shaper's curves are not built, so mode 2 keeps its trim only.
    case kMixerModeTableShaper:
        RunSteps<Lanes, true, true>(channels, samples, n, [trimGain](auto x) { return x * trimGain; });
        break;
    case kMixerModeEmphasisedDrive:
        if (first.nonlinearBypass)
        {
            RunSteps<Lanes, true, true>(channels, samples, n,
                                        [trimGain](auto x) { return (x * trimGain) * kEmphasisedDriveGain; });
            break;
        }
        // The emphasis bank filters the whole block between the DC blocker
        // and the curve.
        RunSteps<Lanes, true, false>(channels, samples, n, [](auto x) { return x; });
        for (int lane = 0; lane < Lanes; ++lane)
            channels[lane]->emphasisBank.ProcessClipped(samples[lane], n);
        RunSteps<Lanes, false, true>(channels, samples, n, [trimGain](auto x) {
            const auto g = DeskLimitedSoftClip(0.5 * (x * trimGain) + 0.5);
            return ((g + g - 1.0) + kEmphasisedDriveOffset) * kEmphasisedDriveGain;
        });
        break;
    default:
        RunSteps<Lanes, true, true>(channels, samples, n, [](auto x) { return x; });
        break;
    }
}

// All steps of the channel per sample, with every filter history and the
// hiss words in registers: `Front` runs the entry drive and the DC blocker,
// `section` the mode's trim and curve, `Back` the hiss, the band limits, the
// exit drive and the output clip. Each step sees the same values in the same
// order as it would running over the whole block on its own. Two channels run
// in two lanes; each channel's hiss words advance exactly as in its own pass.
// A lane without hiss adds zero, which can only turn -0 into +0: the band
// limit's offset that follows gives both the same sum.
template <int Lanes, bool Front, bool Back, class Section>
void MixerChannel::RunSteps(const std::array<MixerChannel*, Lanes>& channels, const std::array<double*, Lanes>& samples,
                            int n, Section section)
{
    using Value = Simd::Lanes<Lanes>;
    const auto each = [&](auto value) { return Simd::Gather<Lanes>([&](int lane) { return value(*channels[lane]); }); };
    const Value inverseDrive = each([](const MixerChannel& c) { return 1.0 / c.driveGain; });
    const Value exitDrive = each([](const MixerChannel& c) { return c.driveGain; });
    std::array<bool, Lanes> hissOn{};
    std::array<double, Lanes> hissScale{};
    std::array<HissNoiseGenerator, Lanes> noise;
    bool anyHiss = false;
    for (int lane = 0; lane < Lanes; ++lane)
    {
        const MixerChannel& c = *channels[lane];
        hissOn[lane] = Back && c.hissEnabled.load();
        hissScale[lane] = c.hiss.ValueScale(c.hissLevel);
        noise[lane] = c.hiss;
        anyHiss = anyHiss || hissOn[lane];
    }
    const bool clip = !channels[0]->nonlinearBypass;
    const auto filters = [&](FirstOrderFilter MixerChannel::*filter) {
        std::array<FirstOrderFilter*, Lanes> pointers;
        for (int lane = 0; lane < Lanes; ++lane)
            pointers[lane] = &(channels[lane]->*filter);
        return pointers;
    };
    FirstOrderFilterLanes<Lanes> pre(filters(&MixerChannel::preHighPass));
    FirstOrderFilterLanes<Lanes> post(filters(&MixerChannel::postHighPass));
    FirstOrderFilterLanes<Lanes> low(filters(&MixerChannel::lowPass));
    for (int k = 0; k < n; ++k)
    {
        Value x = Simd::Gather<Lanes>([&](int lane) { return samples[lane][k]; });
        if constexpr (Front)
            x = pre.Step(x * inverseDrive);
        x = section(x);
        if constexpr (Back)
        {
            if (anyHiss)
            {
                const Value hiss = Simd::Gather<Lanes>(
                    [&](int lane) { return hissOn[lane] ? noise[lane].NextValue(hissScale[lane]) : 0.0; });
                x += hiss;
            }
            x = low.Step(post.Step(x)) * exitDrive;
            if (clip)
                x = DeskHardClip(x);
        }
        for (int lane = 0; lane < Lanes; ++lane)
            samples[lane][k] = Simd::Lane<Lanes>(x, lane);
    }
    pre.StoreHistories(filters(&MixerChannel::preHighPass));
    post.StoreHistories(filters(&MixerChannel::postHighPass));
    low.StoreHistories(filters(&MixerChannel::lowPass));
    for (int lane = 0; lane < Lanes; ++lane)
        channels[lane]->hiss = noise[lane];
}
