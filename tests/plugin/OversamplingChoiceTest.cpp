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

TEST(OversamplingChoice, AutoFollowsTheHostRate)
{
    for (const AutoCase& c : kAutoCases)
        EXPECT_EQ(ResolveOversampling(3, c.hostRate), c.factor) << c.hostRate;
}

TEST(OversamplingChoice, AutoResolvesAtTheRateKnownWhenApplied)
{
    for (const AutoCase& c : kAutoCases)
    {
        SCOPED_TRACE(c.hostRate);
        TestInstance t(c.hostRate);
        // The initial pass ran at the framework's 48 kHz: 4x.
        EXPECT_EQ(t.host.Latencies(), std::vector<int>{5});
        // A new host rate alone changes nothing; applying "Auto" again does.
        EXPECT_EQ(t.plugin->GetLatency(), 5);
        t.Edit(kOversampling, 3);
        EXPECT_EQ(t.plugin->GetLatency(), c.latency);
        EXPECT_EQ(t.host.Latencies().back(), c.latency);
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
