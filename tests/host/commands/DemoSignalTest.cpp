/*
 * Checks DemoSignal. A read stops at the frame count the generator was made with, and later reads
 * give 0. Two generators with the same settings give the same samples whether read at once or in
 * pieces of 1000. The signal stays below full scale while its RMS exceeds 0.02.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/commands/DemoSignal.h"

namespace {

TEST(DemoSignalTest, RequestedLengthRepeatableAndBelowFullScale)
{
    const int64_t frames = 48000 * 3 + 17;
    std::vector<double> a(static_cast<size_t>(frames)), b(a.size()), c(a.size()), d(a.size());
    double* first[] = {a.data(), b.data()};
    DemoSignal one(48000, 2, frames);
    DemoSignal two(48000, 2, frames);
    EXPECT_EQ(one.Read(first, frames + 100), frames);
    EXPECT_EQ(one.Read(first, 100), 0);
    // Read in odd pieces: the same samples come out.
    int64_t done = 0;
    while (done < frames)
    {
        double* at[] = {c.data() + done, d.data() + done};
        done += two.Read(at, 1000);
    }
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
    double peak = 0.0, energy = 0.0;
    for (double sample : a)
    {
        peak = std::max(peak, std::fabs(sample));
        energy += sample * sample;
    }
    EXPECT_LT(peak, 1.0);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(frames)), 0.02);
}

} // namespace
