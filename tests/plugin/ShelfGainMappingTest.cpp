/*
 * Checks both gain mappings against tables: MapHighShelfGain, which spreads one gain over a high
 * shelf, an optional upper band and a tilt, and LowShelfFrequencyHz, which picks the low shelf's
 * corner from its gain.
 */
#include "plugin/ShelfGainMapping.h"

#include <gtest/gtest.h>

namespace {

TEST(ShelfGainMapping, HighShelfGainSpreadsOverThreeBands)
{
    // Boosts under 3 dB go wholly to the 1100 Hz shelf. From 3 dB the shelf stays at 3 and the
    // tilt is the negated gain. Cuts put a third on a 480 Hz shelf and two thirds on a 4000 Hz
    // band, so -15 gives -5 and -10.
    const struct
    {
        double gain;
        int highShelfHz;
        double highShelfDb;
        int upperHz; // 0: left where it is
        double upperDb;
        double tiltDb;
    } rows[] = {
        {0, 1100, 0, 0, 0, 0},      {2, 1100, 2, 0, 0, 0},      {2.9, 1100, 2.9, 0, 0, 0},
        {3, 1100, 3, 0, 0, -3},     {9, 1100, 3, 0, 0, -9},     {15, 1100, 3, 0, 0, -15},
        {-6, 480, -2, 4000, -4, 0}, {-15, 480, -5, 4000, -10, 0}, {-0.3, 480, -0.1, 4000, -0.2, 0},
    };
    for (const auto& row : rows)
    {
        const HighShelfSettings s = MapHighShelfGain(row.gain);
        SCOPED_TRACE(row.gain);
        EXPECT_EQ(s.highShelfHz, row.highShelfHz);
        EXPECT_NEAR(s.highShelfDb, row.highShelfDb, 1e-14);
        EXPECT_EQ(s.upperHz.value_or(0), row.upperHz);
        EXPECT_NEAR(s.upperDb, row.upperDb, 1e-14);
        EXPECT_EQ(s.tiltDb, row.tiltDb);
    }
}

TEST(ShelfGainMapping, LowShelfCornerFollowsTheGain)
{
    const struct
    {
        double gain;
        int hz;
    } rows[] = {{-15, 250}, {15, 250}, {7.5, 205}, {-7.5, 205}, {0, 160}, {0.1, 160}, {-1, 166}};
    // The corner is the same for either sign: 160 Hz near 0, 205 at ±7.5, 250 at ±15.
    for (const auto& row : rows)
        EXPECT_EQ(LowShelfFrequencyHz(row.gain), row.hz) << row.gain;
}

} // namespace
