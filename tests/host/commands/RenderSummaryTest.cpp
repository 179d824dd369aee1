/*
 * Checks the texts built from a RenderSummary whose fields are filled in by hand: the one-line
 * summary, the clipping warning and the description of non-finite output. Peaks are shown in dBFS
 * with one decimal, and durations come from frames divided by the rate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/commands/RenderSummary.h"

namespace {

TEST(RenderSummaryTest, OneLineWithPeaksAndRealTimeFactor)
{
    RenderSummary summary;
    // 96000 / 48000 gives 2.00 s; 2.00 s rendered in 0.5 s of wall time gives 4.0x; peaks 0.5,
    // 0.0, 1.0 and 0.1 read -6.0, -inf, 0.0 and -20.0 dBFS.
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

TEST(RenderSummaryTest, ClippingIsWarnedWithTheWayAround)
{
    struct Case
    {
        double loudest;
        int64_t clipped;
        const char* lowerBy; // the smallest 0.1 dB step that brings the loudest sample below full scale
    };
    // 20 log10(1.5) = 3.52 dB, 20 log10(1) = 0 dB (full scale itself is clipped), 20 log10(4) = 12.04 dB.
    const Case cases[] = {{1.5, 150, "3.6"}, {1.0, 1, "0.1"}, {4.0, 2, "12.1"}};
    for (const Case& c : cases)
    {
        RenderSummary summary;
        summary.outputPeaks = {0.5, c.loudest};
        summary.clippedSamples = c.clipped;
        summary.outputFormat = "16-bit WAV output";
        const std::string warning = ClippingWarning(summary);
        // rfind with position 0 tests for a prefix; "output sample" matches both the singular and
        // the plural form.
        EXPECT_EQ(warning.rfind("warning: " + std::to_string(c.clipped) + " output sample", 0), 0u) << warning;
        EXPECT_NE(warning.find("clipped in the 16-bit WAV output; --format float keeps them, or lower the output by " +
                               std::string(c.lowerBy) + " dB or more with --set \"Output Gain=<dB>\""),
                  std::string::npos)
            << warning;
        EXPECT_NE(FormatRenderSummary(summary).find("clipped"), std::string::npos);
    }
    RenderSummary quiet;
    quiet.outputPeaks = {0.5, 0.9};
    // With a loudest sample of 0.9 and no clipped count set, no warning is produced and the
    // summary does not mention clipping.
    EXPECT_EQ(ClippingWarning(quiet), "");
    EXPECT_EQ(FormatRenderSummary(quiet).find("clipped"), std::string::npos);
}

TEST(RenderSummaryTest, NoNumbersAreNamedWithWhereTheyBegin)
{
    RenderSummary summary;
    summary.sampleRate = 48000;
    summary.channels = 2;
    summary.outputFrames = 48000;
    summary.inputPeaks = {std::nan(""), 0.5};
    summary.outputPeaks = {std::nan(""), HUGE_VAL};
    summary.outputNanSamples = 3;
    summary.outputInfiniteSamples = 1;
    // Frame 12000 at 48000 Hz is shown as 0.250 s. The counts of 3 and 1 check the plural and
    // singular wording, and HUGE_VAL, an infinite peak, prints as "inf".
    summary.firstNonFiniteFrame = 12000;
    summary.inputNonFiniteSamples = 1;
    EXPECT_TRUE(HasNonFiniteOutput(summary));
    EXPECT_NE(FormatRenderSummary(summary).find("peak in NaN/-6.0 dBFS, out NaN/inf dBFS (3 NaN samples, 1 infinite sample)"),
              std::string::npos)
        << FormatRenderSummary(summary);
    EXPECT_EQ(NonFiniteOutputText(summary), "the output holds 3 NaN samples and 1 infinite sample, the first at 0.250 s; "
                                            "the input itself holds 1 NaN or infinite sample");
}

} // namespace
