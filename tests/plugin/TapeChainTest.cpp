#include <gtest/gtest.h>

#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/ChainMeasurement.h"

namespace {

using namespace chain_test;

constexpr double kImpulse = 1e-3; // small enough for the saturator to be linear
constexpr double kFrequencies[] = {100, 400, 1000, 3000, 8000, 12000, 16000};

struct Processing
{
    double rate;
    int oversampling; // the "Oversampling" choice: 0 none, 1 2X, 2 4X
    int channels;
};

constexpr Processing kProcessings[] = {
    {44100, 0, 2}, {44100, 1, 2}, {44100, 2, 2}, {48000, 0, 2}, {48000, 1, 2},
    {48000, 2, 2}, {96000, 0, 2}, {96000, 1, 2}, {96000, 2, 2}, {48000, 0, 1},
    {96000, 1, 1},
};

// With the desk off, a small signal passes the tape stage's fixed gains and
// the selected tape model, run at the oversampled rate; the oversampler's
// own filters are measured with both sections off and divided out.
TEST(TapeChain, SmallSignalResponseIsTheTapeModelTimesTheStageGains)
{
    for (const Processing& p : kProcessings)
    {
        const double processingRate = p.rate * (1 << p.oversampling);
        const int frames = static_cast<int>(p.rate / 10);
        auto plain = MakeInstance(p.rate, p.oversampling, {{kMixerEnabled, 0}, {kTapeEnabled, 0}});
        const Block oversampler = ImpulseResponse(*plain, frames, kImpulse, p.channels);
        for (int type : {0, 1, 2})
            for (bool highSpeed : {false, true})
            {
                SCOPED_TRACE(testing::Message() << p.rate << " Hz, oversampling " << p.oversampling << ", "
                                                << p.channels << " channels, type " << type << ", speed "
                                                << highSpeed);
                auto t = MakeInstance(p.rate, p.oversampling,
                                      {{kMixerEnabled, 0}, {kTapeHiss, 0}, {kTapeType, static_cast<double>(type)}, {kTapeSpeed, highSpeed ? 1.0 : 0.0}});
                const Block response = ImpulseResponse(*t, frames, kImpulse, p.channels);
                for (int c = 0; c < p.channels; ++c)
                    for (double f : kFrequencies)
                    {
                        const double expected = TapeStageSmallSignalGain() *
                                                TapeModelMagnitude(type, highSpeed, f, processingRate) *
                                                MagnitudeAt(oversampler[c], f, p.rate);
                        EXPECT_NEAR(Db(MagnitudeAt(response[c], f, p.rate)), Db(expected), 0.003)
                            << "channel " << c << ", " << f << " Hz";
                    }
            }
    }
}

} // namespace
