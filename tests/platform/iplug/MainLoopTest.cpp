/*
 * Tests a main loop whose time moves only through Advance, with timers that register on
 * construction and stop when destroyed. Due timers fire earliest first, and timers due at the same
 * time fire in the order they were started.
 */
#include "platform/iplug/IdleTimer.h"
#include "platform/iplug/MainLoop.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using iplug::IdleTimer;
using iplug::MainLoop;

TEST(MainLoop, TimersTickEveryIntervalFromConstructionToDestruction)
{
    MainLoop loop;
    int ticks = 0;
    {
        IdleTimer timer(50ms, [&] { ++ticks; }, loop);
        loop.Advance(49ms);
        EXPECT_EQ(ticks, 0);
        loop.Advance(1ms);
        EXPECT_EQ(ticks, 1);
        // Advancing from 50 to 225 passes the due times 100, 150 and 200.
        loop.Advance(175ms); // 100, 150, 200
        EXPECT_EQ(ticks, 4);
        loop.Advance(25ms); // 250
        EXPECT_EQ(ticks, 5);
    }
    // The timer was destroyed at the end of the block, so no further time yields ticks.
    loop.Advance(1000ms);
    EXPECT_EQ(ticks, 5);
}

TEST(MainLoop, DueTimersFireEarliestFirstThenInStartOrder)
{
    MainLoop loop;
    std::string order;
    IdleTimer a(50ms, [&] { order += 'a'; }, loop);
    loop.Advance(20ms);
    IdleTimer b(30ms, [&] { order += 'b'; }, loop); // due at 50, 80, 110
    IdleTimer c(50ms, [&] { order += 'c'; }, loop); // due at 70, 120
    loop.Advance(100ms);                            // up to 120
    // The firings are a at 50, b at 50 (started after a), c at 70, b at 80, a at 100, b at 110 and
    // c at 120.
    EXPECT_EQ(order, "abcbabc");
}

} // namespace
