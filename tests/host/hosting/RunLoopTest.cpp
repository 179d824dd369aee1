/*
 * Tests a run loop that calls registered timer handlers at their intervals. ManualClockLoop hands
 * the loop a clock the test moves, so FireDueTimers and TimeUntilNextDue can be checked at exact
 * instants. The last test uses the loop's own clock instead: the main thread serves it with
 * RunUntil while another thread wakes it. LoggingTimer appends its name to one shared string, so
 * the order of calls across timers reads as a string. Its optional then hook runs inside the call,
 * letting a timer change the loop in the middle of a round.
 */
#include "host/hosting/RunLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/UnownedObject.h"

namespace {

using namespace std::chrono_literals;

// A timer that notes its name in a shared log, and may do more.
class LoggingTimer : public UnownedObject<vst3::ITimerHandler>
{
public:
    // The log is held by reference, so the string must outlive the timer.
    LoggingTimer(char name, std::string& log) : name(name), log(log) {}
    void onTimer() override
    {
        // The name is logged before then runs, so a hook that changes the loop still leaves this
        // call in the log.
        log += name;
        if (then)
            then();
    }

    char name;
    std::string& log;
    std::function<void()> then;
};

// A loop on a clock the test sets.
struct ManualClockLoop
{
    // The at argument counts from start, not from the previous call, so the steps give absolute
    // instants.
    RunLoop::Clock::time_point FireAt(std::chrono::milliseconds at)
    {
        now = start + at;
        loop.FireDueTimers();
        return now;
    }
    // Only differences from start matter, so a default time_point serves as the origin.
    const RunLoop::Clock::time_point start{};
    RunLoop::Clock::time_point now = start;
    // The loop is declared after now, so now exists before the loop is built; the lambda captures
    // this and reads now on each call.
    RunLoop loop{[this] { return now; }};
};

TEST(RunLoop, TimersAreCalledEachIntervalEarliestFirstWithoutCatchingUp)
{
    ManualClockLoop clock;
    std::string log;
    LoggingTimer a('a', log), b('b', log);
    ASSERT_EQ(clock.loop.registerTimer(&a, 50), vst3::kResultOk); // due at 50, 100, 150
    // Moving the clock to 20 ms before registering b puts b's first due time at 20 + 30 = 50, the
    // same as a's, so the 50 ms step calls both.
    clock.now = clock.start + 20ms;
    ASSERT_EQ(clock.loop.registerTimer(&b, 30), vst3::kResultOk); // due at 50, 80, 110, 140
    struct Step
    {
        std::chrono::milliseconds at;
        const char* called;
        std::chrono::milliseconds untilNext;
    };
    // A worked trace: at 110 ms b is next due at 140 and a at 150, so 30 ms remain. At 400 ms b
    // (due 140) is earlier than a (due 150), giving "ba". Each then moves one interval on, to 430
    // and 450.
    const Step steps[] = {
        {49ms, "", 1ms},  {50ms, "ab", 30ms}, {80ms, "b", 20ms}, {100ms, "a", 10ms}, {110ms, "b", 30ms},
        // Both fell behind: each is called once, and is due one interval on.
        {400ms, "ba", 30ms}, {429ms, "", 1ms}, {430ms, "b", 20ms},
    };
    for (const Step& step : steps)
    {
        log.clear();
        clock.FireAt(step.at);
        // Streaming the step's milliseconds tells which step failed.
        EXPECT_EQ(log, step.called) << step.at.count() << " ms";
        EXPECT_EQ(clock.loop.TimeUntilNextDue(), step.untilNext) << step.at.count() << " ms";
    }
}

TEST(RunLoop, RegisteringAgainChangesTheIntervalAndUnregisteredTimersStayQuiet)
{
    ManualClockLoop clock;
    std::string log;
    LoggingTimer a('a', log);
    EXPECT_EQ(clock.loop.TimeUntilNextDue(), std::nullopt);
    // A zero interval and a null handler are both refused and leave nothing due.
    EXPECT_EQ(clock.loop.registerTimer(&a, 0), vst3::kInvalidArgument);
    EXPECT_EQ(clock.loop.registerTimer(nullptr, 50), vst3::kInvalidArgument);
    EXPECT_EQ(clock.loop.TimeUntilNextDue(), std::nullopt);

    clock.loop.registerTimer(&a, 50);
    // Registering again replaces the interval: with 20 ms from time 0, a is due at 20 and 40,
    // giving "aa". Keeping 50 ms would give no call at either step.
    clock.loop.registerTimer(&a, 20);
    clock.FireAt(20ms);
    clock.FireAt(40ms);
    EXPECT_EQ(log, "aa");
    EXPECT_EQ(clock.loop.unregisterTimer(&a), vst3::kResultOk);
    // A second unregister finds nothing and reports an invalid argument.
    EXPECT_EQ(clock.loop.unregisterTimer(&a), vst3::kInvalidArgument);
    clock.FireAt(1000ms);
    EXPECT_EQ(log, "aa");
    EXPECT_EQ(clock.loop.TimeUntilNextDue(), std::nullopt);
}

TEST(RunLoop, ATimerCallMayUnregisterAnotherOrRegisterANewOne)
{
    ManualClockLoop clock;
    std::string log;
    LoggingTimer a('a', log), b('b', log), c('c', log);
    clock.loop.registerTimer(&a, 50);
    clock.loop.registerTimer(&b, 50);
    // The hook runs during a's call in the 50 ms round. b was also due then but is removed first.
    // c is registered at 50 ms, so it is first due at 60.
    a.then = [&] {
        clock.loop.unregisterTimer(&b);
        clock.loop.registerTimer(&c, 10);
    };
    clock.FireAt(50ms);
    EXPECT_EQ(log, "a"); // b is gone before its turn; c's first call is 10 ms on
    a.then = nullptr;
    clock.FireAt(60ms);
    EXPECT_EQ(log, "ac");
}

TEST(RunLoop, ServedOnItsThreadUntilAnotherThreadWakesIt)
{
    // Built without a clock, the loop runs on real time.
    RunLoop loop;
    std::string log;
    LoggingTimer a('a', log);
    std::atomic<int> calls{0};
    std::thread::id calledOn;
    a.then = [&] {
        calledOn = std::this_thread::get_id();
        ++calls;
    };
    loop.registerTimer(&a, 1);
    std::atomic<bool> done{false};
    // The other thread waits for three calls, then stores done before Wake, so the predicate reads
    // true once the loop wakes.
    std::thread other([&] {
        while (calls.load() < 3)
            std::this_thread::sleep_for(1ms);
        done.store(true);
        loop.Wake();
    });
    loop.RunUntil([&] { return done.load(); });
    other.join();
    EXPECT_GE(calls.load(), 3);
    // calledOn is written inside the handler, so this shows the calls ran on the thread that
    // called RunUntil.
    EXPECT_EQ(calledOn, std::this_thread::get_id());

    // One round: every timer registered is called once more.
    const int before = calls.load();
    // RunOneRound is expected to call a exactly once, whatever time has passed.
    loop.RunOneRound();
    EXPECT_EQ(calls.load(), before + 1);
    // a is declared after loop and is destroyed first, so this drops the loop's pointer to it
    // beforehand.
    loop.unregisterTimer(&a);
}

} // namespace
