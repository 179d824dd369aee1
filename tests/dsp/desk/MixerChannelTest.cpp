#include "dsp/desk/DeskCurves.h"
#include "dsp/dspold/DspOldBiquadLowShelf.h"
#include "dsp/desk/MixerChannel.h"
#include "tests/dsp/SameBits.h"
#include "tests/dsp/common/HissSequence.h"
#include "tests/dsp/desk/DetuneSeed.h"
#include "tests/dsp/tape/TapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

using namespace tape_test;
using test_signals::Noise;
using test_signals::UnitImpulse;

namespace
{
constexpr double kTrimDb = -1.9;
constexpr double kModeGain = 1.25458;
constexpr double kHissLevel = 3.162277660169027e-05;

// The set-up the plug-in gives each desk channel, at rate.
void SetUpAsDesk(MixerChannel& channel, int rate)
{
    channel.SetMode(1);
    channel.SetSampleRate(rate);
    channel.SetAmount(0.0);
    channel.SetTrimDb(kTrimDb);
    channel.SetDriveDb(10.799999999999999);
    channel.SetHissLevel(kHissLevel);
    channel.SetNonlinearBypass(true);
}


// The one-pole responses at w, pole e^(-2 pi fc / rate) with the ratio in floats.
double Pole(double cutoffHz, int rate)
{
    const float ratio = static_cast<float>(cutoffHz) / static_cast<float>(rate);
    return std::exp(-2.0 * std::numbers::pi * static_cast<double>(ratio));
}

std::complex<double> HighPassResponse(double cutoffHz, int rate, double w)
{
    const double a = Pole(cutoffHz, rate);
    const std::complex<double> z1 = std::polar(1.0, -w);
    return 0.5 * (1.0 + a) * (1.0 - z1) / (1.0 - a * z1);
}

std::complex<double> LowPassResponse(double cutoffHz, int rate, double w)
{
    const double a = Pole(cutoffHz, rate);
    return (1.0 - a) / (1.0 - a * std::polar(1.0, -w));
}

// Expected magnitude of a desk channel with detune d at amount 0 and f Hz.
double DeskMagnitude(double d, double f, int rate, double sectionGain)
{
    const double w = 2.0 * std::numbers::pi * f / rate;
    const double highPassHz = 10.0 * (1.0 + d);
    const std::complex<double> response = HighPassResponse(highPassHz, rate, w) *
                                          HighPassResponse(highPassHz, rate, w) *
                                          LowPassResponse(20000.0 * (1.0 + d), rate, w);
    return sectionGain * std::abs(response);
}

// A desk channel whose detune comes from a rand() value r with r % 20 ==
// remainder, set up as the plug-in does.
std::unique_ptr<MixerChannel> DeskChannel(int remainder, int rate, bool hiss)
{
    std::srand(SeedForRemainder(remainder));
    auto channel = std::make_unique<MixerChannel>();
    SetUpAsDesk(*channel, rate);
    channel->SetHissEnabled(hiss);
    return channel;
}

double Trim()
{
    return std::pow(10.0, kTrimDb / 20.0);
}

std::vector<double> ImpulseResponse(MixerChannel& channel)
{
    std::vector<double> samples = UnitImpulse(1 << 17);
    channel.Process(samples.data(), static_cast<int>(samples.size()));
    return samples;
}

struct DetuneCase
{
    int remainder; // rand() % 20
    double detune;
};

// Response at 48 kHz for detunes across the range, including both extremes.
TEST(MixerChannel, ResponseFollowsTheDetunedFirstOrderFilters)
{
    for (const DetuneCase detune : {DetuneCase{0, -0.09}, DetuneCase{9, 0.0}, DetuneCase{14, 0.05},
                                    DetuneCase{19, 0.10}})
    {
        const auto channel = DeskChannel(detune.remainder, 48000, false);
        const std::vector<double> impulseResponse = ImpulseResponse(*channel);
        for (const double f : {20.0, 1000.0, 10000.0})
        {
            const double expected = DeskMagnitude(detune.detune, f, 48000, Trim() * kModeGain);
            EXPECT_NEAR(MagnitudeAt(impulseResponse, f, 48000), expected, 1e-9 * expected)
                << "detune " << detune.detune << ", f " << f;
        }
    }
}

// Trim and the mode's gain, about +0.07 dB, set the pass band: the three
// first-order filters only take away from it, by less than 0.01 dB over the
// middle of the band.
TEST(MixerChannel, PassBandGainIsTrimTimesTheModeGain)
{
    const double passBandDb = 20.0 * std::log10(Trim() * kModeGain);
    EXPECT_NEAR(passBandDb, 0.07, 0.001);
    for (const int remainder : {0, 19})
    {
        const auto channel = DeskChannel(remainder, 48000, false);
        const std::vector<double> impulseResponse = ImpulseResponse(*channel);
        double highestDb = -100.0;
        for (double f = 50.0; f <= 5000.0; f *= 1.25)
        {
            const double gainDb = 20.0 * std::log10(MagnitudeAt(impulseResponse, f, 48000));
            EXPECT_LE(gainDb, passBandDb + 1e-9) << "f " << f;
            highestDb = std::max(highestDb, gainDb);
        }
        EXPECT_NEAR(highestDb, passBandDb, 0.01);
    }
}

struct ModeCase
{
    int mode;
    double sectionGain;
};

// With the curves bypassed the modes differ only in their gain: modes 0 and 2
// trim, mode 1 trims and adds its gain, other modes leave the level alone.
TEST(MixerChannel, BypassedModesApplyTheirGain)
{
    const double trim = Trim();
    for (const ModeCase mode : {ModeCase{0, trim}, ModeCase{1, trim * kModeGain}, ModeCase{2, trim},
                                ModeCase{-1, 1.0}})
    {
        const auto channel = DeskChannel(9, 48000, false);
        channel->SetMode(mode.mode);
        const double expected = DeskMagnitude(0.0, 1000.0, 48000, mode.sectionGain);
        EXPECT_NEAR(MagnitudeAt(ImpulseResponse(*channel), 1000.0, 48000), expected, 1e-9) << "mode " << mode.mode;
    }
}

TEST(MixerChannel, ConsecutiveChannelsTakeConsecutiveRandomValues)
{
    constexpr unsigned kSeed = 1234;
    std::srand(kSeed);
    const double leftDetune = DeskDetune(std::rand());
    const double rightDetune = DeskDetune(std::rand());
    std::srand(kSeed);
    MixerChannel left;
    MixerChannel right;
    for (auto [channel, detune] : {std::pair{&left, leftDetune}, std::pair{&right, rightDetune}})
    {
        SetUpAsDesk(*channel, 48000);
        channel->SetHissEnabled(false);
        const double expected = DeskMagnitude(detune, 20.0, 48000, Trim() * kModeGain);
        EXPECT_NEAR(MagnitudeAt(ImpulseResponse(*channel), 20.0, 48000), expected, 1e-9 * expected);
    }
}

TEST(MixerChannel, ConstantInputDecaysToSilenceWithHissOff)
{
    const auto channel = DeskChannel(0, 48000, false); // lowest high-pass cut-off, slowest decay
    std::vector<double> samples(2 * 48000, 0.5);
    channel->Process(samples.data(), static_cast<int>(samples.size()));
    EXPECT_LT(std::fabs(samples.back()), 1e-12);
}

// Equal detunes and equal blocks: both channels add the same hiss sequence.
TEST(MixerChannel, StereoHissIsIdenticalForEqualDetunes)
{
    const auto left = DeskChannel(4, 48000, true);
    const auto right = DeskChannel(4, 48000, true);
    bool anyHiss = false;
    for (const int n : {64, 1, 300})
    {
        std::vector<double> leftBlock(static_cast<size_t>(n), 0.0);
        std::vector<double> rightBlock(static_cast<size_t>(n), 0.0);
        left->Process(leftBlock.data(), n);
        right->Process(rightBlock.data(), n);
        EXPECT_EQ(leftBlock, rightBlock);
        for (const double sample : leftBlock)
            anyHiss = anyHiss || std::fabs(sample) > 1e-7;
    }
    EXPECT_TRUE(anyHiss);
}

// Hiss off adds nothing and holds the sequence; switched on again the channel
// adds the values a channel that never paused adds first.
TEST(MixerChannel, HissOffHoldsTheSequence)
{
    const auto paused = DeskChannel(9, 48000, false);
    const auto fresh = DeskChannel(9, 48000, true);
    std::vector<double> silence(4096, 0.0);
    paused->Process(silence.data(), static_cast<int>(silence.size()));
    EXPECT_LT(std::fabs(silence.back()), 1e-15);

    // The paused channel's filters have settled on its denormal offsets; the
    // fresh one's start from zero, so they agree to far below the hiss.
    paused->SetHissEnabled(true);
    std::vector<double> resumed(256, 0.0);
    std::vector<double> first(256, 0.0);
    paused->Process(resumed.data(), 256);
    fresh->Process(first.data(), 256);
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_NEAR(resumed[k], first[k], 1e-15);
}

TEST(MixerChannel, RedesignKeepsTheFilterHistories)
{
    const std::vector<double> first = Noise(1024, 1);
    const std::vector<double> second = Noise(1024, 2);
    auto run = [&](int firstRate, int secondRate, bool processFirst) {
        const auto channel = DeskChannel(9, firstRate, false);
        std::vector<double> block = first;
        if (processFirst)
            channel->Process(block.data(), static_cast<int>(block.size()));
        SetUpAsDesk(*channel, secondRate);
        block = second;
        channel->Process(block.data(), static_cast<int>(block.size()));
        return block;
    };
    const auto uninterrupted = DeskChannel(9, 48000, false);
    std::vector<double> expected = first;
    uninterrupted->Process(expected.data(), static_cast<int>(expected.size()));
    expected = second;
    uninterrupted->Process(expected.data(), static_cast<int>(expected.size()));

    EXPECT_EQ(run(48000, 48000, true), expected);
    EXPECT_NE(run(44100, 48000, true)[0], run(48000, 48000, false)[0]);
}

// Full-scale noise at the lowest rates: the band limit lies above half the
// rate there, which the one-pole design tolerates.
TEST(MixerChannel, StaysFiniteAndBoundedAtLowRates)
{
    for (const int rate : {8000, 11025, 22050})
    {
        const auto channel = DeskChannel(19, rate, true);
        std::vector<double> samples = Noise(4 * static_cast<size_t>(rate), 3);
        channel->Process(samples.data(), static_cast<int>(samples.size()));
        double peak = 0.0;
        for (const double sample : samples)
        {
            ASSERT_TRUE(std::isfinite(sample)) << "rate " << rate;
            peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_LT(peak, 4.0) << "rate " << rate;
    }
}

// Unbypassed, the drive stages end in a clip to full scale.
TEST(MixerChannel, UnbypassedModesClipToFullScale)
{
    for (const int mode : {0, 1})
    {
        const auto channel = DeskChannel(9, 48000, true);
        channel->SetMode(mode);
        channel->SetNonlinearBypass(false);
        std::vector<double> samples = Noise(48000, 4, 20.0);
        channel->Process(samples.data(), static_cast<int>(samples.size()));
        double peak = 0.0;
        for (const double sample : samples)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_LE(peak, 1.0 + 1e-15) << "mode " << mode;
        EXPECT_GT(peak, 0.5) << "mode " << mode;
    }
}

TEST(MixerChannel, EmptyBlockChangesNothing)
{
    const auto channel = DeskChannel(9, 48000, true);
    double sample = 0.75;
    channel->Process(&sample, 0);
    channel->Process(&sample, -3);
    EXPECT_EQ(sample, 0.75);
}

// Settings of a desk channel beyond the plug-in's own.
struct DeskSettings
{
    int mode;
    bool bypass;
    bool hiss;
    double amount;
};

// The desk channel written out step after step, each over the whole block,
// from the formulas of its documentation: the drive pair, the three one-pole
// filters with their single-precision cutoff ratio, the mode sections with
// the emphasis bank's shelves run by their own Process, the hiss words and
// the output clip.
class ReferenceDesk
{
public:
    ReferenceDesk(double detune, int rate, const DeskSettings& settings) : rate(rate), settings(settings)
    {
        const double driveDb = 10.799999999999999;
        driveGain = std::exp((driveDb + (-0.5 * settings.amount) * driveDb) * 0.1151292546497);
        const double highPassHz = detune * 10.0 + 10.0;
        preHighPass = HighPass(highPassHz);
        postHighPass = HighPass(highPassHz + 80.0 * settings.amount);
        lowPass = LowPass((detune * 20000.0 + 20000.0) + -10000.0 * settings.amount);
        const double fs = rate;
        emphasis[0].Setup(120.0 / fs, 10.0, 1.4);
        emphasis[1].Setup(850.0 / fs, 6.0, 0.4);
        emphasis[2].Setup(120.0 / fs, -10.0, 1.4);
        emphasis[3].Setup(850.0 / fs, -6.0, 0.4);
    }

    void Process(std::vector<double>& block)
    {
        if (block.empty())
            return;
        const double inverseDrive = 1.0 / driveGain;
        for (double& x : block)
            x *= inverseDrive;
        Run(preHighPass, block);
        const bool curves = !settings.bypass;
        switch (settings.mode)
        {
        case 0:
            for (double& x : block)
            {
                x *= kTrim;
                if (curves)
                    x = x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : DeskSoftClip(x));
            }
            break;
        case 1:
            if (curves)
            {
                emphasis[0].Process(block.size(), block.data(), 0);
                emphasis[1].Process(block.size(), block.data(), 0);
                for (double& x : block)
                {
                    const double y = 0.5 * DeskSoftClip(x);
                    x = std::fabs(y + 0.5) - std::fabs(y - 0.5);
                }
                emphasis[2].Process(block.size(), block.data(), 0);
                emphasis[3].Process(block.size(), block.data(), 0);
            }
            for (double& x : block)
            {
                x *= kTrim;
                if (curves)
                {
                    const double f = 0.5 * x + 0.5;
                    const double g = f > 1.0 ? 1.0 : (f < -1.0 ? -1.0 : DeskSoftClip(f));
                    x = g + g - 1.0 + 0.07576568547998053;
                }
                x *= 1.25458;
            }
            break;
        case 2:
            for (double& x : block)
                x *= kTrim;
            break;
        default:
            break;
        }
        if (settings.hiss)
        {
            for (double& x : block)
                x += hiss.Next(kHissLevel);
        }
        Run(postHighPass, block);
        Run(lowPass, block);
        for (double& x : block)
            x *= driveGain;
        if (curves)
        {
            for (double& x : block)
                x = std::fabs(0.5 * x + 0.5) - std::fabs(0.5 * x - 0.5);
        }
    }

private:
    struct OnePole
    {
        double b0;
        double b1;
        double a1;
        double x1 = 0.0;
        double y1 = 0.0;
    };

    double PoleFor(double cutoffHz) const
    {
        const float ratio = static_cast<float>(cutoffHz) / static_cast<float>(rate);
        return std::pow(2.718281828459045, -6.283185307179586 * static_cast<double>(ratio));
    }

    OnePole HighPass(double cutoffHz) const
    {
        const double a = PoleFor(cutoffHz);
        return {(1.0 + a) * 0.5, (1.0 + a) * -0.5, a};
    }

    OnePole LowPass(double cutoffHz) const
    {
        const double a = PoleFor(cutoffHz);
        return {1.0 - a, 0.0, a};
    }

    static void Run(OnePole& filter, std::vector<double>& block)
    {
        for (double& sample : block)
        {
            const double x = sample + 1e-23;
            const double y = (filter.b0 * x + filter.b1 * filter.x1) + filter.a1 * filter.y1;
            filter.x1 = x;
            filter.y1 = y;
            sample = y;
        }
    }

    static constexpr double kTrim = 0.8035261221856208; // -1.9 dB

    int rate;
    DeskSettings settings;
    double driveGain;
    OnePole preHighPass;
    OnePole postHighPass;
    OnePole lowPass;
    DspOld::BiquadLowShelf<1> emphasis[4];
    hiss_test::HissSequence hiss;
};

// Every mode, bypassed or not, with and without hiss and at two amounts: the
// channel's output is bit for bit the step-after-step reference's, block
// after block.
TEST(MixerChannel, MatchesStepAfterStepReferenceBitForBit)
{
    constexpr int kRate = 192000;
    constexpr int kRemainder = 3;
    const double detune = (kRemainder - 9) / 100.0;
    for (const int mode : {0, 1, 2, 3})
    {
        for (const bool bypass : {true, false})
        {
            for (const bool hiss : {true, false})
            {
                for (const double amount : {0.0, 0.5})
                {
                    const DeskSettings settings{mode, bypass, hiss, amount};
                    std::srand(SeedForRemainder(kRemainder));
                    MixerChannel channel;
                    SetUpAsDesk(channel, kRate);
                    channel.SetMode(mode);
                    channel.SetNonlinearBypass(bypass);
                    channel.SetHissEnabled(hiss);
                    channel.SetAmount(amount);
                    ReferenceDesk reference(detune, kRate, settings);
                    const std::string context = "mode " + std::to_string(mode) + ", bypass " +
                                                std::to_string(bypass) + ", hiss " + std::to_string(hiss) +
                                                ", amount " + std::to_string(amount);
                    unsigned seed = 1;
                    for (const int n : {1, 7, 64, 333, 0, 100})
                    {
                        std::vector<double> actual = Noise(static_cast<size_t>(n), seed++, 3.0);
                        std::vector<double> expected = actual;
                        channel.Process(actual.data(), n);
                        reference.Process(expected);
                        EXPECT_TRUE(dsp_test::SameBits(actual, expected)) << context << ", block of " << n;
                    }
                }
            }
        }
    }
}
} // namespace
