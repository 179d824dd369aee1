#include "platform/iplug/IdleTimer.h"

#include <chrono>

#include <gtest/gtest.h>

#include "tests/platform/RecordingRunLoop.h"

namespace {

using namespace std::chrono_literals;

TEST(IdleTimer, RegisteredWithOneLoopAtATimeUntilStoppedOrDestroyed)
{
    RecordingRunLoop first, second;
    int ticks = 0;
    {
        iplug::IdleTimer timer(20ms, [&ticks] { ++ticks; });
        timer.RunOn(&first);
        timer.RunOn(&second);
        EXPECT_TRUE(first.timers.empty());
        ASSERT_EQ(second.timers.size(), 1u);
        EXPECT_EQ(second.timers[0].second, 20u);
        second.FireAll();
        EXPECT_EQ(ticks, 1);

        timer.Stop();
        EXPECT_TRUE(second.timers.empty());
        timer.RunOn(&first);
    }
    EXPECT_TRUE(first.timers.empty());
}

// Hosts without a run loop wake the timer with their idle calls, at no fixed
// pace: it ticks once an interval is due and keeps its rhythm.
TEST(IdleTimer, WakeUpsTickAtTheIntervalWhateverTheirPace)
{
    int ticks = 0;
    iplug::IdleTimer timer(50ms, [&ticks] { ++ticks; });
    const auto start = iplug::IdleTimer::Clock::now();
    timer.WakeUp(start);
    EXPECT_EQ(ticks, 0);

    // Ten seconds of wake-ups between 1 and 19 ms apart.
    auto now = start;
    for (int i = 0; now < start + 10s; ++i)
    {
        now += std::chrono::milliseconds(1 + (i * 7) % 19);
        timer.WakeUp(now);
    }
    EXPECT_NEAR(ticks, 200, 1);

    // A host that stalls for a second ticks once, then keeps the rhythm.
    ticks = 0;
    now += 1s;
    timer.WakeUp(now);
    EXPECT_EQ(ticks, 1);
    timer.WakeUp(now + 49ms);
    EXPECT_EQ(ticks, 1);
    timer.WakeUp(now + 50ms);
    EXPECT_EQ(ticks, 2);
}

} // namespace
