/*
 * Checks FormatRenderSummary's line: 96000 frames at 48000 Hz print as 2.00 s, peaks 0.5, 0, 1.0
 * and 0.1 print as -6.0, -inf, 0.0 and -20.0 dBFS, and 2 s rendered in 0.5 s prints as 4.0x real
 * time.
 */
#include <gtest/gtest.h>

#include "host/RenderSummary.h"

namespace {

TEST(RenderSummaryTest, OneLineWithPeaksAndRealTimeFactor)
{
    RenderSummary summary;
    summary.outputFrames = 96000;
    summary.sampleRate = 48000;
    summary.channels = 2;
    summary.latency = 5;
    summary.wallSeconds = 0.5;
    summary.inputPeaks = {0.5, 0.0};
    summary.outputPeaks = {1.0, 0.1};
    EXPECT_EQ(FormatRenderSummary(summary),
              "rendered 2.00 s (2 ch, 48000 Hz, latency 5 samples compensated); "
              "peak in -6.0/-inf dBFS, out 0.0/-20.0 dBFS; 4.0x real time");
}

} // namespace
