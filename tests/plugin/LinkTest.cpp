#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin/LinkedParamValues.h"
#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

// One idle tick of each instance, in the order given (the order in which
// a host's loop calls the timers of instances made one after the other).
template <typename... Instances> void Tick(Instances&... instances)
{
    (instances.plugin->GetIdleTimer().onTimer(), ...);
}

TEST(Link, FirstInstanceWithLinkOffSendsOnlyTheMeters)
{
    TestInstance a;
    RecordingPage page;
    a.plugin->AttachPage(&page);
    Tick(a);
    ASSERT_EQ(page.scripts.size(), 4u);
    for (const std::string& script : page.scripts)
        EXPECT_TRUE(script.starts_with("SCVFD(")) << script;
    a.plugin->DetachPage();
}

TEST(Link, SwitchingLinkOnInOneInstanceMakesTheOthersFollow)
{
    TestInstance a;
    TestInstance b;
    RecordingPage pageA;
    a.plugin->AttachPage(&pageA);
    a.Edit(kTapeType, 2.0);
    a.Edit(kInputGain, 6.0);
    Tick(a, b);
    EXPECT_DOUBLE_EQ(b.Value(kTapeType), 0.0); // link off: nothing follows

    b.Edit(kLink, 1.0);
    pageA.scripts.clear();
    Tick(a, b); // a switches its link on, then b adopts a's tape type
    EXPECT_DOUBLE_EQ(a.Value(kLink), 1.0);
    EXPECT_THAT(a.host.Params(), Contains(Pair(kLink, 1.0)));
    EXPECT_EQ(pageA.scripts.front(), "SPVFD(15, 1.000000)");
    EXPECT_DOUBLE_EQ(b.Value(kTapeType), 2.0);
    EXPECT_THAT(b.host.Params(), Contains(Pair(kTapeType, 1.0)));
    // Gains are never linked.
    EXPECT_DOUBLE_EQ(b.Value(kInputGain), 0.0);

    // While linked, a change in either reaches the other within a tick.
    b.Edit(kTapeSpeed, 1.0);
    pageA.scripts.clear();
    Tick(a, b);
    EXPECT_DOUBLE_EQ(a.Value(kTapeSpeed), 1.0);
    EXPECT_EQ(pageA.scripts.front(), "SPVFD(9, 1.000000)");
    EXPECT_DOUBLE_EQ(a.Value(kInputGain), 6.0);
    a.plugin->DetachPage();
}

TEST(Link, ANewInstanceStopsTheLinkUntilItIsSwitchedOnAgain)
{
    TestInstance a;
    TestInstance b;
    a.Edit(kLink, 1.0);
    a.Edit(kTapeHiss, 0.0);
    Tick(a, b);
    ASSERT_DOUBLE_EQ(b.Value(kLink), 1.0);
    ASSERT_DOUBLE_EQ(b.Value(kTapeHiss), 0.0);

    TestInstance c; // writes its defaults, Link 0 among them
    EXPECT_DOUBLE_EQ(LinkedParamValues[kLink].load(), 0.0);
    a.Edit(kTapeType, 1.0);
    Tick(a, b, c);
    EXPECT_DOUBLE_EQ(b.Value(kTapeType), 0.0);
    EXPECT_DOUBLE_EQ(a.Value(kLink), 1.0); // both still show Link on
    EXPECT_DOUBLE_EQ(b.Value(kLink), 1.0);
    EXPECT_DOUBLE_EQ(c.Value(kLink), 0.0);

    a.Edit(kLink, 0.0);
    a.Edit(kLink, 1.0);
    Tick(a, b, c);
    for (TestInstance* t : {&a, &b, &c})
    {
        EXPECT_DOUBLE_EQ(t->Value(kLink), 1.0);
        EXPECT_DOUBLE_EQ(t->Value(kTapeType), 1.0);
        // Nobody changed Tape Hiss since c came: c's default wins.
        EXPECT_DOUBLE_EQ(t->Value(kTapeHiss), 1.0);
    }
}

TEST(Link, AdoptedGainCompensationAndOversamplingRunTheirFollowOnChanges)
{
    TestInstance a;
    TestInstance b;
    a.Edit(kGainCompensation, 0.0);
    b.Edit(kGainCompensation, 0.0);
    b.Edit(kInputGain, 6.0);
    b.Edit(kOutputGain, 0.0);
    a.Edit(kOversampling, 1.0); // 2x
    a.Edit(kLink, 1.0);
    a.Edit(kGainCompensation, 1.0);
    Tick(a, b);
    EXPECT_DOUBLE_EQ(b.Value(kGainCompensation), 1.0);
    EXPECT_DOUBLE_EQ(b.Value(kOutputGain), -6.0);
    EXPECT_DOUBLE_EQ(b.Value(kOversampling), 1.0);
    EXPECT_THAT(b.host.Latencies().back(), 5);
}

TEST(Link, ASingleLinkedInstanceChangesNothing)
{
    TestInstance a;
    a.Edit(kLink, 1.0);
    const size_t notified = a.host.Params().size();
    RecordingPage page;
    a.plugin->AttachPage(&page);
    Tick(a);
    Tick(a);
    EXPECT_EQ(a.host.Params().size(), notified);
    EXPECT_EQ(page.scripts.size(), 8u); // the meters only
    a.plugin->DetachPage();
}

} // namespace
