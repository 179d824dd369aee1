#include "dsp/common/StageFrequency.h"

#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every stage the chain designs as asked, however low the rate: up to 0.4
// of the rate, bit for bit.
TEST(StageFrequency, UpToFourTenthsOfTheRateEveryStageIsDesignedAsAsked)
{
    struct Case
    {
        double hz;
        double rate;
    };
    const Case cases[] = {{12000, 44100}, {12000, 30000}, {8000, 22050}, {4500, 11250}, {250, 8000}, {20, 768000}};
    for (const Case& c : cases)
        EXPECT_EQ(StageFrequency(c.hz, c.rate), c.hz / c.rate) << c.hz << " Hz at " << c.rate << " Hz";
}

// A bilinear design at the design frequency x' shows at f what its analogue
// prototype shows at tan(pi f) / tan(pi x'), its corner at 1. Beyond 0.4 of
// the rate, up to 1.5 times the rate, that is the prototype's own
// f / x at f = 0.4: the stage answers there as its prototype does.
TEST(StageFrequency, BeyondFourTenthsAStageMatchesItsPrototypeThere)
{
    for (const double x : {0.40001, 0.45, 0.4999, 0.5, 0.625, 1.0, 1.25, 1.5})
    {
        const double designed = std::tan(kPi * 0.4) / std::tan(kPi * DesignFrequency(x));
        EXPECT_NEAR(designed, 0.4 / x, 1e-12 * (0.4 / x)) << "x " << x;
    }
}

// However far beyond the rate a stage is asked for, its design stays below
// half the rate, and a first-order section there, the slowest to let go of
// what it holds at half the rate, decays 60 dB within 50 ms at 8000 Hz.
TEST(StageFrequency, NoStageComesWithinReachOfHalfTheRate)
{
    constexpr int kFiftyMsAt8000Hz = 400;
    for (const double x : {0.45, 0.4999, 0.5, 1.0, 1.5, 2.0, 10.0, 1e3, 1e9})
    {
        const double designed = DesignFrequency(x);
        ASSERT_LT(designed, 0.5) << "x " << x;
        const double k = std::tan(kPi * designed);
        const double pole = (1.0 - k) / (1.0 + k);
        EXPECT_LT(std::pow(std::abs(pole), kFiftyMsAt8000Hz), 1e-3) << "x " << x;
    }
}
} // namespace
