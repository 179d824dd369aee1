#include "dsp/desk/DeskCurves.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
struct ClipCase
{
    double x;
    double limitedSoftClip;
    double hardClip;
};

// Beyond full scale both clips give full scale; up to it, the hard clip passes
// the value and the limited one follows the soft clip.
const ClipCase kClipCases[] = {
    {1.5, 1.0, 1.0},
    {-1.5, -1.0, -1.0},
    {1e6, 1.0, 1.0},
    {-1e6, -1.0, -1.0},
    {0x1p52, 1.0, 1.0},
    {0x1p53 + 2.0, 1.0, 1.0},
    {1e17, 1.0, 1.0},
    {-1e300, -1.0, -1.0},
    {1.0000001, 1.0, 1.0},
    {-1.0000001, -1.0, -1.0},
    {1.0, DeskSoftClip(1.0), 1.0},
    {-1.0, DeskSoftClip(-1.0), -1.0},
    {0.25, DeskSoftClip(0.25), 0.25},
    {-0.75, DeskSoftClip(-0.75), -0.75},
};

TEST(DeskCurves, ClipToFullScale)
{
    for (const ClipCase& c : kClipCases)
    {
        EXPECT_EQ(DeskLimitedSoftClip(c.x), c.limitedSoftClip) << c.x;
        EXPECT_EQ(DeskHardClip(c.x), c.hardClip) << c.x;
    }
}

// The soft clip is odd and stays inside (-1, 1), approaching 1.
TEST(DeskCurves, SoftClipIsOddAndBounded)
{
    for (double x : {0.1, 0.5, 1.0, 3.0, 100.0})
    {
        EXPECT_EQ(DeskSoftClip(-x), -DeskSoftClip(x)) << x;
        EXPECT_LT(std::fabs(DeskSoftClip(x)), 1.0) << x;
    }
    EXPECT_GT(DeskSoftClip(100.0), 0.999);
}

std::uint64_t Bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

// Each lane of a pair gives the scalar curve's bits, signs of zero and
// not-a-number included.
TEST(DeskCurves, PairLanesGiveTheScalarBits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inputs[] = {-0.0, 0.0, 1.0, -1.0, 0.3, -2.5, 1e-310, nan, 1e300, -0.9999999};
    for (double a : inputs)
        for (double b : inputs)
        {
            const Simd::DoublePair x{a, b};
            const Simd::DoublePair results[] = {DeskSoftClip(x), DeskLimitedSoftClip(x), DeskHardClip(x)};
            const double first[] = {DeskSoftClip(a), DeskLimitedSoftClip(a), DeskHardClip(a)};
            const double second[] = {DeskSoftClip(b), DeskLimitedSoftClip(b), DeskHardClip(b)};
            for (int curve = 0; curve < 3; ++curve)
            {
                EXPECT_EQ(Bits(results[curve][0]), Bits(first[curve])) << curve << ' ' << a << ' ' << b;
                EXPECT_EQ(Bits(results[curve][1]), Bits(second[curve])) << curve << ' ' << a << ' ' << b;
            }
        }
}
} // namespace
