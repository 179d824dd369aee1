/*
 * Feeds PeakMeter each case in two blocks of three frames and then the rest, and checks each
 * channel's peak magnitude, the counts of NaN and infinite samples, and the first frame holding
 * either. Frame numbers carry across Feed calls, and -1 means no non-finite sample was seen. A NaN
 * makes a channel's peak NaN, and negative infinity counts as an infinite peak.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/commands/PeakMeter.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PeakMeterTest, NoNumbersAreCountedAndShowInThePeak)
{
    struct Case
    {
        const char* what;
        std::vector<double> left, right; // fed in two blocks: first three frames, then the rest
        double leftPeak, rightPeak;      // NaN: expected NaN
        int64_t nan, infinite, firstFrame;
    };
    const Case cases[] = {
        {"finite", {0.1, -0.7, 0.2, 0.0, 0.3}, {0.0, 0.0, 0.0, -0.05, 0.0}, 0.7, 0.05, 0, 0, -1},
        {"NaN keeps the peak NaN", {0.1, kNan, 0.2, 0.9, 0.3}, {0.0, 0.0, 0.0, 0.0, 0.0}, kNan, 0.0, 1, 0, 1},
        {"NaN first in a block", {0.1, 0.2, 0.2, 0.9, 0.3}, {0.0, 0.0, 0.0, kNan, kNan}, 0.9, kNan, 2, 0, 3},
        {"infinities of both signs", {0.1, 0.2, 0.2, 0.9, -kInf}, {kInf, 0.0, 0.0, 0.0, 0.0}, kInf, kInf, 0, 2, 0},
        {"NaN after infinity", {kInf, 0.2, kNan, 0.9, 0.3}, {0.0, 0.0, 0.0, 0.0, 0.0}, kNan, 0.0, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PeakMeter meter(2);
        const double* first[] = {c.left.data(), c.right.data()};
        // The second block starts three frames in, so a NaN at index 3 of the right channel must
        // be reported as frame 3, not 0.
        const double* rest[] = {c.left.data() + 3, c.right.data() + 3};
        meter.Feed(first, 3);
        meter.Feed(rest, static_cast<int64_t>(c.left.size()) - 3);
        const double expected[] = {c.leftPeak, c.rightPeak};
        for (size_t channel = 0; channel < 2; ++channel)
        {
            // NaN never compares equal, so an expected NaN is checked with isnan instead of
            // EXPECT_EQ.
            if (std::isnan(expected[channel]))
                EXPECT_TRUE(std::isnan(meter.Peaks()[channel])) << channel;
            else
                EXPECT_EQ(meter.Peaks()[channel], expected[channel]) << channel;
        }
        EXPECT_EQ(meter.NanSamples(), c.nan);
        EXPECT_EQ(meter.InfiniteSamples(), c.infinite);
        EXPECT_EQ(meter.FirstNonFiniteFrame(), c.firstFrame);
    }
}

} // namespace
