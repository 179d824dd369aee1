#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/OversamplingChoice.h"
#include "tests/FilterClosedForms.h"
#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/ChainMeasurement.h"

// The whole chain at the ends of the rates it takes: stages whose frequency
// reaches half the processing rate, and the limiter at its highest rate.
namespace {

using namespace chain_test;

// Both hiss switches off, then the edits: only the signal is measured.
std::unique_ptr<TestInstance> QuietInstance(double rate, int oversampling, std::vector<ParamEdit> edits)
{
    edits.insert(edits.begin(), {{kMixerHiss, 0}, {kTapeHiss, 0}});
    return MakeInstance(rate, oversampling, std::move(edits));
}

// Amplitude of a sine of amplitude a at f (a multiple of 1 Hz) once the
// chain has settled, over one second of whole periods.
double SineThrough(TestInstance& t, double a, double f, double rate)
{
    const int second = static_cast<int>(rate);
    const Block out = RunSignal(t, 2 * second, 1, Sine(a, f, rate));
    return AmplitudeAt(out[0], f, rate, second);
}

// The analogue bell the peak band stands for, at f: the desk's Q 0.4 as
// octaves, and those as the analogue Q, with no digital prewarp.
double AnalogDeskBell(double f, double centre, double gainDb)
{
    constexpr double kDeskPeakQ = 0.4;
    const double g = 1.0 + 1.0 / (2.0 * kDeskPeakQ * kDeskPeakQ);
    const double octaves = std::log2(g + std::sqrt(g - 1.0));
    const double q = 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * octaves));
    return std::abs(FilterClosedForms::RbjBell(f / centre, std::pow(10.0, gainDb / 40.0), q));
}

// A -40 dBFS 200 Hz tone with the peak band at 5000 Hz and +15 or -15 dB,
// at host rates where 5000 Hz lies beyond or near half the rate: the band
// lifts or lowers it as its analogue bell does (0.15 dB), not the whole band.
TEST(RateRangeEdge, PeakBandAtTheTopLeavesLowFrequenciesAsItsAnalogueBell)
{
    for (const double rate : {8000.0, 11025.0})
        for (const double gainDb : {15.0, -15.0})
        {
            auto flat = QuietInstance(rate, 0, {{kPeakFrequency, 5000}});
            auto peaked = QuietInstance(rate, 0, {{kPeakFrequency, 5000}, {kPeakGain, gainDb}});
            const double a = DbToFactor(-40.0);
            const double lift = SineThrough(*peaked, a, 200, rate) / SineThrough(*flat, a, 200, rate);
            EXPECT_NEAR(FilterClosedForms::Db(lift), FilterClosedForms::Db(AnalogDeskBell(200, 5000, gainDb)), 0.15)
                << rate << " Hz, " << gainDb << " dB";
        }
}

// A tone just below half the host rate, through every tape model and the
// desk's bands at their extremes, has died away 60 dB 50 ms after it stops.
// Without oversampling: with it, the tone reaches the stages at a quarter
// of their rate, and the oversampler's own half-band filters, steep at half
// the host rate, take longer than that to let go of it.
TEST(RateRangeEdge, RingOutNearHalfTheRateFallsSixtyDecibelsWithinFiftyMilliseconds)
{
    std::vector<std::vector<ParamEdit>> settings;
    for (const double type : {0.0, 1.0, 2.0})
        for (const double speed : {0.0, 1.0})
            settings.push_back({{kTapeType, type}, {kTapeSpeed, speed}});
    for (const double gainDb : {15.0, -15.0})
    {
        settings.push_back({{kHighShelfGain, gainDb}});
        settings.push_back({{kPeakFrequency, 5000}, {kPeakGain, gainDb}});
        settings.push_back({{kLowShelfGain, gainDb}});
    }

    constexpr double kAmplitude = 0.5;
    for (const double rate : {8000.0, 11025.0})
        for (size_t s = 0; s < settings.size(); ++s)
            {
                auto t = QuietInstance(rate, 0, settings[s]);
                const auto run = [&](std::vector<double>& samples) {
                    const Block out = RunSignal(*t, static_cast<int>(samples.size()), 1,
                                                [&](int k) { return kAmplitude * samples[static_cast<size_t>(k)]; });
                    samples = out[0];
                };
                const auto ms = [&](double time) { return static_cast<size_t>(time * rate / 1000.0); };
                const double ringOut = test_signals::RingOutPeak(run, 0.495 * rate, rate, ms(500), ms(50), ms(100));
                EXPECT_LT(ringOut, kAmplitude * 1e-3) << rate << " Hz, setting " << s;
            }
}

// 4X at 768000 Hz would run the limiter above the highest rate it measures
// at (2,822,400 Hz): the chain runs at 2X there, limiter and its +3 dB
// included, with the latency of 2X.
TEST(RateRangeEdge, FourTimesRunsAtTwiceWhereTheLimiterCannotRunAtFourTimesTheRate)
{
    constexpr double kRate = 768000;
    const auto tone = Sine(DbToFactor(-30.0), 1000, kRate);
    auto fourTimes = QuietInstance(kRate, 2, {});
    auto twice = QuietInstance(kRate, 1, {});
    EXPECT_EQ(RunSignal(*fourTimes, 16384, 2, tone), RunSignal(*twice, 16384, 2, tone));
    EXPECT_EQ(fourTimes->plugin->GetLatency(), OversamplingLatency(kFactor2x));

    // The same level as 4X at 705600 Hz, the highest rate at which 4X runs.
    auto highest = QuietInstance(705600, 2, {});
    auto stepped = QuietInstance(kRate, 2, {});
    EXPECT_NEAR(FilterClosedForms::Db(SineThrough(*stepped, DbToFactor(-30.0), 1000, kRate)),
                FilterClosedForms::Db(SineThrough(*highest, DbToFactor(-30.0), 1000, 705600)), 0.01);
}

// 4X chosen at 48000 Hz steps down when the host sets up at 768000 Hz.
TEST(RateRangeEdge, FourTimesStepsDownWhenTheHostMovesAboveItsHighestRate)
{
    constexpr double kRate = 768000;
    const auto tone = Sine(DbToFactor(-30.0), 1000, kRate);
    auto moved = QuietInstance(48000, 2, {});
    ASSERT_TRUE(moved->plugin->PrepareProcessing(kRate, kBlockSize));
    auto twice = QuietInstance(kRate, 1, {});
    EXPECT_EQ(RunSignal(*moved, 16384, 2, tone), RunSignal(*twice, 16384, 2, tone));
}

} // namespace
