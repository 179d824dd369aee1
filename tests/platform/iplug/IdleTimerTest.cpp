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

} // namespace
