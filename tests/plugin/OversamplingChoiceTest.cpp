#include "plugin/OversamplingChoice.h"

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestHost.h"

namespace {

using plugin_test::TestInstance;

struct AutoCase
{
    double hostRate;
    OversamplingFactor factor;
    int latency;
};

// "Auto" aims at 192 kHz: 4x up to 48 kHz, 2x up to 96 kHz, none above.
constexpr AutoCase kAutoCases[] = {
    {22050, kFactor4x, 5}, {44100, kFactor4x, 5}, {48000, kFactor4x, 5},  {48001, kFactor2x, 5},
    {88200, kFactor2x, 5}, {96000, kFactor2x, 5}, {96001, kFactorNone, 0}, {176400, kFactorNone, 0},
    {192000, kFactorNone, 0},
};

TEST(OversamplingChoice, FixedChoicesIgnoreTheRate)
{
    EXPECT_EQ(ResolveOversampling(0, 44100), kFactorNone);
    EXPECT_EQ(ResolveOversampling(1, 192000), kFactor2x);
    EXPECT_EQ(ResolveOversampling(2, 192000), kFactor4x);
    EXPECT_FALSE(ResolveOversampling(4, 44100).has_value());
}

// The limiter measures up to 2,822,400 Hz: a factor whose processing rate
// lies above steps down to the highest below.
TEST(OversamplingChoice, FactorsStepDownToWhereTheLimiterRuns)
{
    struct Case
    {
        double choice;
        double hostRate;
        OversamplingFactor factor;
    };
    const Case cases[] = {
        {2, 705600, kFactor4x},  {2, 705601, kFactor2x}, {2, 768000, kFactor2x},
        {1, 768000, kFactor2x},  {2, 1411201, kFactorNone}, {3, 768000, kFactorNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveOversampling(c.choice, c.hostRate), c.factor) << c.choice << " at " << c.hostRate;
}

TEST(OversamplingChoice, AutoFollowsTheHostRate)
{
    for (const AutoCase& c : kAutoCases)
        EXPECT_EQ(ResolveOversampling(3, c.hostRate), c.factor) << c.hostRate;
}

// The initial pass resolves "Auto" at the framework's 48 kHz (4x); the
// host's set-up resolves it again at the host's rate and reports the latency.
TEST(OversamplingChoice, AutoResolvesAtTheRateTheHostSetsUp)
{
    for (const AutoCase& c : kAutoCases)
    {
        SCOPED_TRACE(c.hostRate);
        TestInstance t(c.hostRate);
        EXPECT_EQ(t.plugin->GetLatency(), c.latency);
        EXPECT_EQ(t.host.Latencies().back(), c.latency);
        // Choosing "Auto" again finds the factor in use.
        const size_t reported = t.host.Latencies().size();
        t.Edit(kOversampling, 3);
        EXPECT_EQ(t.host.Latencies().size(), reported);
    }
}

TEST(OversamplingChoice, AutoFollowsANewHostRate)
{
    TestInstance t(44100.0);
    ASSERT_TRUE(t.plugin->PrepareProcessing(192000.0, 512));
    EXPECT_EQ(t.plugin->GetLatency(), 0);
    EXPECT_EQ(t.host.Latencies().back(), 0);
    ASSERT_TRUE(t.plugin->PrepareProcessing(88200.0, 512));
    EXPECT_EQ(t.plugin->GetLatency(), 5);
}

// A fresh instance and one whose "Auto" was chosen anew sound the same at
// 96 kHz: both run 2x, whatever the order of calls. (The desk section is off:
// each instance's desk channels draw their own detune.)
TEST(OversamplingChoice, FreshAndNewlyChosenAutoSoundTheSame)
{
    TestInstance fresh(96000.0);
    TestInstance chosen(96000.0);
    fresh.Edit(kMixerEnabled, 0);
    chosen.Edit(kMixerEnabled, 0);
    chosen.Edit(kOversampling, 0);
    chosen.Edit(kOversampling, 3);
    for (int block = 0; block < 8; ++block)
    {
        const plugin_test::Block input = plugin_test::TestSignal(512, block * 512, 0.9);
        ASSERT_EQ(fresh.Process(input), chosen.Process(input)) << "block " << block;
    }
}

TEST(OversamplingChoice, FixedChoicesReportTheirLatency)
{
    TestInstance t;
    const std::pair<double, int> rows[] = {{0, 0}, {1, 5}, {2, 5}, {0, 0}};
    for (const auto& [choice, latency] : rows)
    {
        t.Edit(kOversampling, choice);
        EXPECT_EQ(t.plugin->GetLatency(), latency) << choice;
        t.Process(plugin_test::TestSignal(512));
    }
    EXPECT_EQ(t.host.Latencies(), (std::vector<int>{5, 0, 5, 5, 0}));
}

} // namespace
