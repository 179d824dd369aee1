/*
 * Checks each half-band stage size, with 12, 4, 3 and 2 coefficients, against the response worked
 * out from its coefficient table. The checks cover the table's own pass and stop band and the up
 * and down stages' impulse responses at chosen frequencies. They also cover two-channel
 * ProcessPair against one channel at a time, and Clear. StageCase binds each size's table, edges
 * and template functions together, so one parameterised suite runs all four stages.
 */
#include "tests/dsp/oversampling/HalfBandResponse.h"
#include "tests/TestSignals.h"

#include "dsp/oversampling/HalfBandDownsampler.h"
#include "dsp/oversampling/HalfBandUpsampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace
{
using test_signals::Transform;

// Long enough for the slowest section (c = 0.988) to decay below 1e-40.
constexpr int kImpulseLength = 8192;

// Impulse response of the up stage on the high-rate grid.
template <std::size_t N>
std::vector<double> UpsamplerImpulseResponse()
{
    // A fresh stage has no history, so the output is the pure impulse response on the high-rate
    // grid.
    HalfBandUpsampler<N> stage;
    std::vector<double> in(kImpulseLength, 0.0);
    std::vector<double> out(2 * kImpulseLength);
    in[0] = 1.0;
    // Each input sample yields two outputs, so kImpulseLength inputs fill the 2 * kImpulseLength
    // output.
    stage.Process(in.data(), out.data(), kImpulseLength);
    return out;
}

// The down stage filters and keeps every second sample, the one at each odd
// input index: an impulse at input 1 gives the even taps of its high-rate
// response, one at input 0 the odd taps.
template <std::size_t N>
std::vector<double> DownsamplerImpulseResponse()
{
    std::vector<double> response(2 * kImpulseLength);
    for (int phase : {0, 1})
    {
        // A new stage for each phase, so the first run's state cannot leak into the second.
        HalfBandDownsampler<N> stage;
        std::vector<double> in(2 * kImpulseLength, 0.0);
        std::vector<double> out(kImpulseLength);
        in[1 - phase] = 1.0;
        stage.Process(in.data(), out.data(), kImpulseLength);
        // Interleaves the two runs into one high-rate sequence: output i of phase p lands at 2i +
        // p.
        for (int i = 0; i < kImpulseLength; ++i)
            response[2 * i + phase] = out[i];
    }
    return response;
}

// Runs two channels through ProcessPair and through one Process each, in a
// few blocks, and tells whether the outputs agree to the bit. A step of a
// stage takes inPerStep samples and gives outPerStep.
template <typename Stage>
bool PairMatchesSingleChannels(int inPerStep, int outPerStep)
{
    // Three blocks of 100 steps each, so the comparison also covers state carried across calls.
    constexpr int kSteps = 100;
    constexpr int kBlocks = 3;
    std::vector<double> in[2];
    std::vector<double> paired[2];
    std::vector<double> single[2];
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < kSteps * kBlocks * inPerStep; ++i)
            in[c].push_back(std::sin((0.37 + 0.2 * c) * i));
        paired[c].resize(kSteps * kBlocks * outPerStep);
        single[c].resize(kSteps * kBlocks * outPerStep);
    }
    Stage pair[2];
    Stage alone[2];
    for (int b = 0; b < kBlocks; ++b)
    {
        const int inStart = b * kSteps * inPerStep;
        const int outStart = b * kSteps * outPerStep;
        Stage::ProcessPair(pair[0], &in[0][inStart], &paired[0][outStart], pair[1], &in[1][inStart],
                           &paired[1][outStart], kSteps);
        for (int c = 0; c < 2; ++c)
            alone[c].Process(&in[c][inStart], &single[c][outStart], kSteps);
    }
    // Vector equality compares every sample exactly, with no tolerance.
    return paired[0] == single[0] && paired[1] == single[1];
}

struct StageCase
{
    std::string name;
    std::vector<double> coefficients;
    double passEdge;
    double stopEdge;
    double stopAttenuationDb;
    std::function<std::vector<double>()> upImpulse;
    std::function<std::vector<double>()> downImpulse;
    std::function<bool()> pairMatchesSingleChannels;
};

// Binds the stage size N at compile time into plain values and functions, so cases of different N
// share one parameter type.
template <std::size_t N>
StageCase Stage(std::string name, double passEdge, double stopEdge, double stopAttenuationDb)
{
    return {std::move(name),
            CoefficientTable<N>(),
            passEdge,
            stopEdge,
            stopAttenuationDb,
            UpsamplerImpulseResponse<N>,
            DownsamplerImpulseResponse<N>,
            [] {
                // An up step takes 1 sample and gives 2; a down step takes 2 and gives 1.
                return PairMatchesSingleChannels<HalfBandUpsampler<N>>(1, 2) &&
                       PairMatchesSingleChannels<HalfBandDownsampler<N>>(2, 1);
            }};
}

class HalfBandStage : public testing::TestWithParam<StageCase>
{
};

TEST_P(HalfBandStage, TableMeetsItsPassAndStopBand)
{
    const StageCase& stage = GetParam();
    // 4001 points span each band, both ends included.
    constexpr int kPoints = 4000;
    for (int i = 0; i <= kPoints; ++i)
    {
        const double pass = stage.passEdge * i / kPoints;
        // The pass band, from 0 to passEdge, must stay within 1e-9 dB of unity gain.
        ASSERT_LT(std::fabs(20.0 * std::log10(std::abs(HalfBandResponse(stage.coefficients, pass)))), 1e-9)
            << "f = " << pass;
        // The stop band runs from stopEdge up to 0.5, the Nyquist frequency of the high rate.
        const double stop = stage.stopEdge + (0.5 - stage.stopEdge) * i / kPoints;
        ASSERT_LT(20.0 * std::log10(std::abs(HalfBandResponse(stage.coefficients, stop))), -stage.stopAttenuationDb)
            << "f = " << stop;
    }
}

TEST_P(HalfBandStage, UpsamplerHasTheTablesResponse)
{
    const StageCase& stage = GetParam();
    const std::vector<double> impulse = stage.upImpulse();
    // The frequencies cover both bands, their edges and the 0.25 midpoint.
    for (double f : {0.0, 0.01, 0.1, stage.passEdge, 0.25, stage.stopEdge, 0.4, 0.5})
    {
        // Zero-stuffing halves the level; the stage's paths make it up.
        const std::complex<double> expected = 2.0 * HalfBandResponse(stage.coefficients, f);
        EXPECT_NEAR(std::abs(Transform(impulse, f) - expected), 0.0, 1e-10) << "f = " << f;
    }
}

TEST_P(HalfBandStage, DownsamplerHasTheTablesResponse)
{
    const StageCase& stage = GetParam();
    const std::vector<double> impulse = stage.downImpulse();
    // The interleaved taps are the filter's response on the high-rate grid, so no factor of 2
    // applies here.
    for (double f : {0.0, 0.01, 0.1, stage.passEdge, 0.25, stage.stopEdge, 0.4, 0.5})
        EXPECT_NEAR(std::abs(Transform(impulse, f) - HalfBandResponse(stage.coefficients, f)), 0.0, 1e-10)
            << "f = " << f;
}

TEST_P(HalfBandStage, TwoChannelsAtOnceGiveTheSameResultsAsOneByOne)
{
    // Runs both directions for this stage size; the lambda is false if either differs.
    EXPECT_TRUE(GetParam().pairMatchesSingleChannels());
}

// Edges relative to each stage's high rate.
INSTANTIATE_TEST_SUITE_P(Oversampler, HalfBandStage,
                         testing::Values(Stage<12>("Stage2x", 0.245, 0.255, 104.0),
                                         Stage<4>("Stage4x", 1.0 / 8.0, 3.0 / 8.0, 107.0),
                                         Stage<3>("Stage8x", 1.0 / 16.0, 7.0 / 16.0, 128.0),
                                         Stage<2>("Stage16x", 1.0 / 32.0, 15.0 / 32.0, 121.0)),
                         [](const auto& info) { return info.param.name; });

TEST(HalfBandStage, ClearRestartsFromSilence)
{
    HalfBandUpsampler<12> stage;
    std::vector<double> in(64, 1.0);
    std::vector<double> out(128);
    stage.Process(in.data(), out.data(), 64);
    // After a run of ones has left state in the sections, Clear must remove it, so zero input
    // gives exactly zero output.
    stage.Clear();
    std::fill(in.begin(), in.end(), 0.0);
    stage.Process(in.data(), out.data(), 64);
    for (double sample : out)
        ASSERT_EQ(sample, 0.0);
}
}
