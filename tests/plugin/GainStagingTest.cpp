#include <cmath>

#include <gtest/gtest.h>

#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/ChainMeasurement.h"

namespace {

using namespace chain_test;

constexpr double kRate = 48000;
// Whole periods of every frequency used here, after the filters have settled.
constexpr int kWindow = 4800;
constexpr int kSettleFrames = 9600;

// The fundamental of a sine of amplitude a at f through the tape stage, up to
// the oversampler's filters: the saturator's erf at that level (with its
// emphasis pair), the limiter's +3 dB, the -6 dB trim and the tape model
// (Type I low speed unless given). Every level here keeps the limiter below
// its threshold.
double TapeStageFundamental(double a, double f, double processingRate, int tapeType = 0, bool highSpeed = false)
{
    return SaturatorFundamental(a, f, processingRate) * DbToFactor(3.0) * DbToFactor(-6.0) *
           TapeModelMagnitude(tapeType, highSpeed, f, processingRate);
}

// The oversampler's own gain at f, measured with both sections off.
double OversamplerGain(int oversampling, double f, int channel)
{
    auto plain = MakeInstance(kRate, oversampling, {{kMixerEnabled, 0}, {kTapeEnabled, 0}});
    return MagnitudeAt(ImpulseResponse(*plain, 4096, 0.01)[channel], f, kRate);
}

struct DriveCase
{
    double inputDb;
    double outputDb;
    double amplitude;
    double f;
    int oversampling; // 0 none, 1 2X, 2 4X
};

// "Input Gain" scales the signal before it reaches the saturator's curve,
// "Output Gain" scales what comes out of the chain; high frequencies meet the
// curve raised by the pre-emphasis.
TEST(GainStaging, InputGainDrivesTheCurveAndOutputGainScalesTheResult)
{
    const DriveCase cases[] = {
        {0, 0, 0.5, 200, 0},   {12, 0, 0.15, 200, 0},  {0, 12, 0.15, 200, 0}, {6, -6, 0.3, 200, 0},
        {-6, 6, 1.2, 200, 0},  {0, 0, 0.45, 7000, 0},  {0, 0, 0.45, 7000, 2}, {3.5, 0, 0.3, 7000, 1},
        {0, -9, 0.45, 3000, 1}, {-12, 0, 1.8, 3000, 2},
    };
    for (const DriveCase& d : cases)
    {
        SCOPED_TRACE(testing::Message() << "input " << d.inputDb << " dB, output " << d.outputDb << " dB, amplitude "
                                        << d.amplitude << " at " << d.f << " Hz, oversampling " << d.oversampling);
        auto t = MakeInstance(kRate, d.oversampling,
                              {{kMixerEnabled, 0},
                               {kTapeHiss, 0},
                               {kGainCompensation, 0},
                               {kInputGain, d.inputDb},
                               {kOutputGain, d.outputDb}});
        const Block output = RunSignal(*t, kSettleFrames + kWindow, 2, Sine(d.amplitude, d.f, kRate));
        const double processingRate = kRate * (1 << d.oversampling);
        for (int c = 0; c < 2; ++c)
        {
            const double expected = TapeStageFundamental(d.amplitude * DbToFactor(d.inputDb), d.f, processingRate) *
                                    DbToFactor(d.outputDb) * OversamplerGain(d.oversampling, d.f, c);
            EXPECT_NEAR(Db(AmplitudeAt(output[c], d.f, kRate, kWindow)), Db(expected), 0.001)
                << "channel " << c;
        }
    }
}

// Driven far into the curve, the saturator gives an almost square wave that
// the limiter holds at its 0 dB ceiling; the trim after the limiter puts it
// 6 dB down, and the nearly flat Type II high speed model keeps the level:
// the RMS level lands just below -6 dB.
TEST(GainStaging, HotInputLeavesTheTapeStageAtTheLimiterCeilingSixDecibelsDown)
{
    for (int oversampling : {0, 1, 2})
    {
        SCOPED_TRACE(testing::Message() << "oversampling " << oversampling);
        auto t = MakeInstance(kRate, oversampling,
                              {{kMixerEnabled, 0}, {kTapeHiss, 0}, {kTapeType, 1}, {kTapeSpeed, 1}});
        const Block output = RunSignal(*t, kSettleFrames + kWindow, 2, Sine(10.0, 1000, kRate));
        for (int c = 0; c < 2; ++c)
        {
            double sum = 0.0;
            for (auto x = output[c].end() - kWindow; x != output[c].end(); ++x)
                sum += *x * *x;
            // Just under the ceiling: the flanks of the wave and its
            // overshoot, which the limiter's true-peak reading takes in,
            // keep the level a little below the plateau's.
            const double levelDb = Db(std::sqrt(sum / kWindow));
            EXPECT_LT(levelDb, -6.0) << "channel " << c;
            EXPECT_GT(levelDb, -7.0) << "channel " << c;
        }
    }
}

// After a hot burst the limiter's envelope falls 60 dB in its 50 ms release,
// so within a few ms it is back below the ceiling and a quieter tone that
// follows comes out as the curve alone shapes it.
TEST(GainStaging, LimiterLetsGoWithinMillisecondsAfterABurst)
{
    constexpr double kF = 1000;
    constexpr int kBurstFrames = 2400;
    constexpr double kQuiet = 0.1;
    auto t = MakeInstance(kRate, 0, {{kMixerEnabled, 0}, {kTapeHiss, 0}, {kTapeType, 1}, {kTapeSpeed, 1}});
    const auto burstThenQuiet = [&](int k) { return (k < kBurstFrames ? 2.0 : kQuiet) * Sine(1.0, kF, kRate)(k); };
    // From 10 to 20 ms after the burst: ten periods of the tone.
    const Block output = RunSignal(*t, kBurstFrames + 960, 2, burstThenQuiet);
    const double expected = TapeStageFundamental(kQuiet, kF, kRate, 1, true);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(Db(AmplitudeAt(output[c], kF, kRate, 480)), Db(expected), 0.1) << "channel " << c;
}

struct RoutingCase
{
    double routing;
    double lowShelfDb;
    double amplitude;
};

// A 100 Hz sine meets the low shelf before the curve with "EQ > Tape" and
// after it with "Tape > EQ": a boost drives the curve harder in the first
// order, a cut spares it.
TEST(GainStaging, RoutingPutsTheDeskBeforeOrAfterTheCurve)
{
    constexpr double kF = 100;
    const RoutingCase cases[] = {{0, 15, 0.1}, {1, 15, 0.1}, {0, -15, 0.6}, {1, -15, 0.6}};
    const auto [leftDetune, rightDetune] = DeskDetunes();
    for (const RoutingCase& r : cases)
    {
        SCOPED_TRACE(testing::Message() << "routing " << r.routing << ", low shelf " << r.lowShelfDb << " dB");
        auto t = MakeInstance(kRate, 0,
                              {{kMixerHiss, 0}, {kTapeHiss, 0}, {kRouting, r.routing}, {kLowShelfGain, r.lowShelfDb}});
        const Block output = RunSignal(*t, kSettleFrames + kWindow, 2, Sine(r.amplitude, kF, kRate));
        const DeskEq eq{.lowShelfDb = t->plugin->GetParam(kLowShelfGain)->Value()};
        for (int c = 0; c < 2; ++c)
        {
            const double desk = DeskChannelMagnitude(c == 0 ? leftDetune : rightDetune, kF, static_cast<int>(kRate)) *
                                eq.MagnitudeAt(kF, kRate);
            const double expected = r.routing == 0 ? TapeStageFundamental(r.amplitude * desk, kF, kRate)
                                                   : TapeStageFundamental(r.amplitude, kF, kRate) * desk;
            EXPECT_NEAR(Db(AmplitudeAt(output[c], kF, kRate, kWindow)), Db(expected), 0.001)
                << "channel " << c;
        }
    }
}

} // namespace
