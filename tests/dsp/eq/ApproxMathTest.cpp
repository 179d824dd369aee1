/*
 * Tests ApproxSqrt and ApproxSinCos against the exact functions. ApproxSqrt is exact at powers of
 * four, never falls below the true root and exceeds it by at most about 6.07%. ApproxSinCos
 * returns a sine exactly 0 at 0 and stays within about a thousandth of sin and cos over three
 * turns. It stops matching once the argument is two turns out.
 */
#include "dsp/eq/ApproxMath.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(ApproxSqrt, HalvesTheExponentExactlyForPowersOfFour)
{
    struct Case
    {
        double v;
        double root;
    };
    // 2 gives 1.5 against √2 ≈ 1.414, a ratio of 1.0607; 3 gives 1.75 against 1.732.
    const Case cases[] = {{1.0, 1.0}, {4.0, 2.0}, {16.0, 4.0}, {0.25, 0.5}, {2.0, 1.5}, {3.0, 1.75}, {0.5, 0.75}};
    for (const Case& c : cases)
        EXPECT_EQ(ApproxSqrt(c.v), c.root) << c.v;
}

TEST(ApproxSqrt, NeverFallsBelowTheRootAndRisesAtMostSixPercentAbove)
{
    double largestRatio = 0.0;
    // The sweep steps by 0.1% across twelve decades, about 27,600 points.
    for (double v = 1e-6; v < 1e6; v *= 1.001)
    {
        const double ratio = ApproxSqrt(v) / std::sqrt(v);
        // The 1e-15 slack absorbs rounding in std::sqrt and in the division.
        EXPECT_GE(ratio, 1.0 - 1e-15) << v;
        largestRatio = std::max(largestRatio, ratio);
    }
    EXPECT_LE(largestRatio, 1.0607);
    // This lower bound shows the sweep actually reaches the worst case, as at v = 2 where 1.5/√2 ≈
    // 1.0607.
    EXPECT_GT(largestRatio, 1.06);
}

TEST(ApproxSinCos, SineIsExactAtZeroWhileCosineFallsJustShortOfOne)
{
    double sine = 1.0;
    double cosine = 0.0;
    ApproxSinCos(0.0, &sine, &cosine);
    EXPECT_EQ(sine, 0.0);
    EXPECT_LT(cosine, 1.0);
    EXPECT_GT(cosine, 1.0 - 1e-6);

    ApproxSinCos(kPi / 2.0, &sine, &cosine);
    EXPECT_LT(sine, 1.0);
    EXPECT_GT(sine, 1.0 - 1e-6);
    EXPECT_NE(cosine, 0.0);
    EXPECT_LT(std::abs(cosine), 1e-6);
}

// Within one turn either side of [-pi, pi] the argument is wrapped once and
// both outputs stay within about a thousandth of the exact functions.
TEST(ApproxSinCos, StaysWithinAThousandthOverThreeTurns)
{
    double largestError = 0.0;
    for (int i = 0; i <= 60000; ++i)
    {
        // The sweep covers 60001 points from −3π to 3π, one turn either side of [−π, π].
        const double x = -3.0 * kPi + 6.0 * kPi * i / 60000.0;
        double sine = 0.0;
        double cosine = 0.0;
        ApproxSinCos(x, &sine, &cosine);
        largestError = std::max({largestError, std::abs(sine - std::sin(x)), std::abs(cosine - std::cos(x))});
    }
    EXPECT_LT(largestError, 1.1e-3);
    // Bounding the error from below as well pins the approximation's accuracy, so a change in the
    // method would show.
    EXPECT_GT(largestError, 1.0e-3);
}

TEST(ApproxSinCos, WrapsByOneTurnOnly)
{
    double sine = 0.0;
    double cosine = 0.0;
    // 4π lies two turns out. The test asserts that the sine then exceeds 1 in magnitude, which a
    // true sine never does.
    ApproxSinCos(4.0 * kPi, &sine, &cosine);
    EXPECT_GT(std::abs(sine), 1.0);
}

} // namespace
