#include <cmath>

#include <gtest/gtest.h>

#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/ChainMeasurement.h"

namespace {

using namespace chain_test;

constexpr double kImpulse = 0.01;
constexpr double kFrequencies[] = {100, 250, 480, 1000, 1100, 2500, 4000, 10000};
// Long enough for the EQ bands' 1024-sample glides at every rate here.
constexpr int kSettleFrames = 2048;

struct DeskCase
{
    DeskEq eq;
    double rate;
    int oversampling; // 0 none, 1 2X, 2 4X
    int channels;
};

// With the tape off, the output is each desk channel's own response (with
// its own detune) times the five EQ bands as the four controls map onto them.
TEST(DeskChain, ResponseIsTheChannelTimesTheBandsTheGainControlsSet)
{
    const DeskCase cases[] = {
        {{}, 48000, 0, 2},
        {{}, 44100, 2, 1},
        {{.highShelfDb = 2}, 48000, 0, 2},
        {{.highShelfDb = 3}, 48000, 0, 2},
        {{.highShelfDb = 9}, 48000, 0, 2},
        {{.highShelfDb = 15}, 96000, 1, 2},
        {{.highShelfDb = -6}, 48000, 0, 2},
        {{.highShelfDb = -15}, 44100, 1, 2},
        {{.peakDb = 6}, 48000, 0, 2},
        {{.peakDb = -9}, 48000, 0, 2},
        {{.peakDb = 12, .peakHz = 250}, 48000, 0, 2},
        {{.peakDb = -12, .peakHz = 5000}, 96000, 0, 1},
        {{.peakDb = 15, .peakHz = 2500}, 48000, 2, 2},
        {{.lowShelfDb = -15}, 48000, 0, 2},
        {{.lowShelfDb = 7.5}, 48000, 0, 2},
        {{.lowShelfDb = 15}, 96000, 2, 2},
        {{.highShelfDb = -4.5, .peakDb = 3, .peakHz = 700, .lowShelfDb = 10}, 48000, 1, 2},
    };
    const auto [leftDetune, rightDetune] = DeskDetunes();
    ASSERT_NE(leftDetune, rightDetune) << "the seed must tell the two desk channels apart";
    for (const DeskCase& d : cases)
    {
        SCOPED_TRACE(testing::Message() << "high shelf " << d.eq.highShelfDb << " dB, peak " << d.eq.peakDb
                                        << " dB at " << d.eq.peakHz << " Hz, low shelf " << d.eq.lowShelfDb << " dB, "
                                        << d.rate << " Hz, oversampling " << d.oversampling << ", " << d.channels
                                        << " channels");
        const int processingRate = static_cast<int>(d.rate) << d.oversampling;
        auto plain = MakeInstance(d.rate, d.oversampling, {{kMixerEnabled, 0}, {kTapeEnabled, 0}});
        auto t = MakeInstance(d.rate, d.oversampling,
                              {{kTapeEnabled, 0},
                               {kMixerHiss, 0},
                               {kHighShelfGain, d.eq.highShelfDb},
                               {kPeakGain, d.eq.peakDb},
                               {kPeakFrequency, d.eq.peakHz},
                               {kLowShelfGain, d.eq.lowShelfDb}});
        RunSilence(*t, kSettleFrames, d.channels);
        // The controls as the host sees them after the round trip through
        // their normalised values: "Peak Frequency" lands a hair off the
        // whole number it was set to, and the band takes it truncated.
        const DeskEq eq{t->Value(kHighShelfGain), t->Value(kPeakGain), std::trunc(t->Value(kPeakFrequency)),
                        t->Value(kLowShelfGain)};
        const int frames = static_cast<int>(d.rate * 0.15);
        const Block oversampler = ImpulseResponse(*plain, frames, kImpulse, d.channels);
        const Block response = ImpulseResponse(*t, frames, kImpulse, d.channels);
        for (int c = 0; c < d.channels; ++c)
            for (double f : kFrequencies)
            {
                const double expected = DeskChannelMagnitude(c == 0 ? leftDetune : rightDetune, f, processingRate) *
                                        eq.MagnitudeAt(f, processingRate) * MagnitudeAt(oversampler[c], f, d.rate);
                EXPECT_NEAR(Db(MagnitudeAt(response[c], f, d.rate)), Db(expected), 0.003)
                    << "channel " << c << ", " << f << " Hz";
            }
    }
}

} // namespace
