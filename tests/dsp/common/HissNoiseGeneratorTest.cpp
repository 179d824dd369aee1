/*
 * Holds HissNoiseGenerator against the hand-stepped words in kFirstWords. AddHiss must add each
 * word, scaled by the level, to what is already in the buffer. The sequence must carry on across
 * calls however a run is split. Every value must stay within [-level, level).
 */
#include "dsp/common/HissNoiseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Word b before each of the first steps from the initial words 0x67452301 /
// 0xEFCDAB89, stepped by hand: a ^= b; out b; b += a.
constexpr std::uint32_t kFirstWords[] = {0xEFCDAB89u, 0x78563411u, 0x6934F0AAu,
                                         0x031F3CDDu, 0x9E14ADCBu, 0xA2F68AF0u};

double HissValue(std::uint32_t word, double level)
{
    // Reading the word as int32 and scaling by 2^-31 maps it into [-1, 1) before the level is
    // applied. For example, 0x80000000 gives exactly -level.
    return static_cast<double>(static_cast<std::int32_t>(word)) * (level * std::ldexp(1.0, -31));
}

TEST(HissNoiseGenerator, FirstValuesFollowFromTheInitialWords)
{
    for (const double level : {1.0, 0.01, 3.162277660169027e-05})
    {
        HissNoiseGenerator generator;
        // Samples start at 0.25, so a generator that overwrote instead of adding would fail.
        std::vector<double> samples(std::size(kFirstWords), 0.25);
        generator.AddHiss(samples.data(), static_cast<int>(samples.size()), level);
        for (size_t k = 0; k < samples.size(); ++k)
            EXPECT_DOUBLE_EQ(samples[k], 0.25 + HissValue(kFirstWords[k], level)) << "level " << level << ", value " << k;
    }
}

TEST(HissNoiseGenerator, SequenceRunsOnAcrossCalls)
{
    struct Split
    {
        int first;
        int second;
    };
    // Split {0, 6} includes an empty first call, which must not step the sequence.
    for (const Split split : {Split{0, 6}, Split{1, 5}, Split{3, 3}, Split{5, 1}})
    {
        HissNoiseGenerator generator;
        std::vector<double> samples(6, 0.0);
        generator.AddHiss(samples.data(), split.first, 1.0);
        generator.AddHiss(samples.data() + split.first, split.second, 1.0);
        for (size_t k = 0; k < samples.size(); ++k)
            EXPECT_DOUBLE_EQ(samples[k], HissValue(kFirstWords[k], 1.0)) << "split at " << split.first;
    }
}

TEST(HissNoiseGenerator, ValuesStayWithinTheLevel)
{
    HissNoiseGenerator generator;
    std::vector<double> samples(1 << 16, 0.0);
    generator.AddHiss(samples.data(), static_cast<int>(samples.size()), 0.5);
    for (const double value : samples)
    {
        ASSERT_GE(value, -0.5);
        // The upper bound is strict because the largest int32 times 2^-31 falls just short of 1.
        ASSERT_LT(value, 0.5);
    }
}
} // namespace
