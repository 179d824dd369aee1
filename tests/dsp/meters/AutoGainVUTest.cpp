#include "dsp/meters/AutoGainVU.h"
#include "tests/ChannelBlock.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 512;
// +3.9 dB on the rectified signal.
const double kDetectorGain = std::pow(10.0, 3.9 / 20.0);
// Each follower reaches -60 dB of a step after 300 ms.
const double kFollowerCoefficient = std::pow(0.001, 1.0 / (kRate * 0.3));

// Configured as the plug-in's reset leaves a meter.
void Configure(AutoGainVU& meter, int channels = 1)
{
    meter.SetChannels(channels);
    meter.SetSampleRate(kRate);
    meter.Reset();
    meter.SetGateDb(-100.0);
    meter.SetLevelOffsetDb(10.0);
}

// Runs `frames` frames of signal(channel, frame) through the meter in
// blocks of kBlock; `block` is left holding the last one as processed.
void RunInBlocks(AutoGainBase& meter, ChannelBlock& block, int frames, const std::function<double(int, int)>& signal)
{
    std::vector<double*> pointers = ChannelPointers(block);
    for (int start = 0; start < frames; start += kBlock)
    {
        const int n = std::min(kBlock, frames - start);
        for (size_t c = 0; c < block.size(); ++c)
            for (int i = 0; i < n; ++i)
                block[c][i] = signal(static_cast<int>(c), start + i);
        meter.Process(pointers.data(), n);
    }
}

// Measures `frames` frames of signal(channel, frame) in blocks; returns the last level.
double Measure(AutoGainBase& meter, int channels, int frames, const std::function<double(int, int)>& signal)
{
    ChannelBlock block(channels, std::vector<double>(kBlock));
    RunInBlocks(meter, block, frames, signal);
    return meter.GetLevelDb();
}

double MeanOfRectifiedSampledSine(int periodFrames)
{
    double sum = 0.0;
    for (int k = 0; k < periodFrames; ++k)
        sum += std::fabs(std::sin(2.0 * kPi * k / periodFrames));
    return sum / periodFrames;
}

// Two cascaded one-pole followers (coefficient a) after n + 1 frames of a
// constant A from rest: A (1 - a^(n+1) - (n+1)(1-a) a^(n+1)).
double CascadeStepResponse(double amplitude, int frames)
{
    const double a = kFollowerCoefficient;
    const double decay = std::pow(a, frames);
    return amplitude * (1.0 - decay - frames * (1.0 - a) * decay);
}

struct LevelCase
{
    std::string name;
    int channels;
    int frames;
    std::function<double(int, int)> signal;
    double expectedDb;
    double toleranceDb;
};

class MeterLevel : public testing::TestWithParam<LevelCase>
{
};

TEST_P(MeterLevel, ReadsTheSmoothedRectifiedLevelPlusOffset)
{
    const LevelCase& level = GetParam();
    AutoGainVU meter;
    Configure(meter, level.channels);
    const double measured = Measure(meter, level.channels, level.frames, level.signal);
    if (std::isinf(level.expectedDb))
        EXPECT_EQ(measured, level.expectedDb);
    else
        EXPECT_NEAR(measured, level.expectedDb, level.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(
    Detector, MeterLevel,
    testing::Values(
        // Settled: 20 log10(1.5668) = 3.9 dB, plus the 10 dB offset.
        LevelCase{"ConstantFullScale", 1, 3 * kRate, [](int, int) { return 1.0; }, 13.9, 1e-9},
        LevelCase{"ConstantNegative", 1, 3 * kRate, [](int, int) { return -0.5; },
                  20.0 * std::log10(0.5) + 13.9, 1e-9},
        // Settled at the mean of the rectified sampled sine, raised by 3.9 dB (about 9.965 dB).
        LevelCase{"FullScaleSine1kHz", 1, 3 * kRate, [](int, int i) { return std::sin(2.0 * kPi * 1000.0 * i / kRate); },
                  20.0 * std::log10(MeanOfRectifiedSampledSine(48) * kDetectorGain) + 10.0, 1e-3},
        // Rising from rest: the block's largest value is its last one.
        LevelCase{"StepAfterOneFrame", 1, 1, [](int, int) { return 1.0; },
                  20.0 * std::log10(CascadeStepResponse(kDetectorGain, 1)) + 10.0, 1e-9},
        LevelCase{"StepAfter100Frames", 1, 100, [](int, int) { return 1.0; },
                  20.0 * std::log10(CascadeStepResponse(kDetectorGain, 100)) + 10.0, 1e-9},
        LevelCase{"StepAfter300ms", 1, 14400, [](int, int) { return 1.0; },
                  20.0 * std::log10(CascadeStepResponse(kDetectorGain, 14400)) + 10.0, 1e-9},
        // The loudest channel of each frame drives the followers, whatever its sign.
        LevelCase{"LoudestOfTwoChannels", 2, 3 * kRate, [](int c, int) { return c == 0 ? -0.9 : 0.5; },
                  20.0 * std::log10(0.9) + 13.9, 1e-9},
        LevelCase{"NoChannelsReadsSilence", 0, kBlock, [](int, int) { return 1.0; },
                  -std::numeric_limits<double>::infinity(), 0.0}),
    [](const auto& info) { return info.param.name; });

TEST(Detector, SilenceAfterResetReadsMinusInfinity)
{
    AutoGainVU meter;
    Configure(meter);
    Measure(meter, 1, kRate, [](int, int) { return 1.0; });
    meter.Reset();
    EXPECT_EQ(Measure(meter, 1, kBlock, [](int, int) { return 0.0; }), -std::numeric_limits<double>::infinity());
}

TEST(Detector, EmptyBlockReadsMinusInfinityAndKeepsTheFollowers)
{
    AutoGainVU meter;
    Configure(meter);
    const double before = Measure(meter, 1, kRate, [](int, int) { return 1.0; });
    double* none[] = {nullptr};
    meter.Process(none, 0);
    EXPECT_EQ(meter.GetLevelDb(), -std::numeric_limits<double>::infinity());
    // One more frame of the same input lands where it would have anyway.
    AutoGainVU reference;
    Configure(reference);
    const double expected = Measure(reference, 1, kRate + 1, [](int, int) { return 1.0; });
    EXPECT_GT(expected, before);
    EXPECT_EQ(Measure(meter, 1, 1, [](int, int) { return 1.0; }), expected);
}

TEST(Detector, OffsetShiftsEveryReading)
{
    AutoGainVU meter;
    Configure(meter);
    const double at10 = Measure(meter, 1, kRate, [](int, int) { return 0.25; });
    meter.Reset();
    meter.SetLevelOffsetDb(-2.5);
    EXPECT_NEAR(Measure(meter, 1, kRate, [](int, int) { return 0.25; }), at10 - 12.5, 1e-12);
}

TEST(Detector, NewMeterReadsTheFloor)
{
    AutoGainVU meter;
    EXPECT_EQ(meter.GetLevelDb(), -120.0);
}

struct AutomaticGainCase
{
    std::string name;
    double targetDb;
    double gateDb;
    double expectedGain;
};

class AutomaticGain : public testing::TestWithParam<AutomaticGainCase>
{
};

TEST_P(AutomaticGain, SteersTheBlockTowardsTheTarget)
{
    const AutomaticGainCase& gain = GetParam();
    AutoGainVU meter;
    Configure(meter);
    meter.SetGateDb(gain.gateDb);
    meter.SetTargetLevelDb(gain.targetDb);
    meter.SetApplyGain(true);

    // 0.1 reads 20 log10(0.1) + 3.9 + 10 = -6.1 dB; the gain smoother has a
    // 0.6 s time constant, so after 20 s it has arrived.
    ChannelBlock block(1, std::vector<double>(kBlock));
    RunInBlocks(meter, block, 20 * kRate, [](int, int) { return 0.1; });
    EXPECT_NEAR(meter.GetLevelDb(), -6.1, 1e-9);
    EXPECT_NEAR(block[0].back() / 0.1, gain.expectedGain, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Detector, AutomaticGain,
                         testing::Values(AutomaticGainCase{"RaisesToTarget", 0.0, -100.0, std::pow(10.0, 6.1 / 20.0)},
                                         AutomaticGainCase{"LowersToTarget", -12.0, -100.0,
                                                           std::pow(10.0, -5.9 / 20.0)},
                                         AutomaticGainCase{"StopsAt30dB", 40.0, -100.0, std::pow(10.0, 30.0 / 20.0)},
                                         AutomaticGainCase{"GateHoldsUnity", 0.0, 0.0, 1.0}),
                         [](const auto& info) { return info.param.name; });
}
