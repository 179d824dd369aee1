/*
 * Keeps the timers plug-ins register in one vector guarded by one mutex, each with its interval,
 * next due time and a count of calls. FireDueTimers reads the clock once, then repeatedly takes
 * the earliest due timer under the lock, moves its due time on, and calls it with the lock
 * released. RunUntil alternates that with a condition-variable wait bounded by TimeUntilNextDue
 * and cut short by Wake. RunOneRound records each timer's call count and runs until every count
 * has risen or its timer is gone.
 */
#include "host/hosting/RunLoop.h"

#include <algorithm>
#include <utility>

RunLoop::RunLoop(Now clock) : now(std::move(clock)) {}

RunLoop::Timer* RunLoop::Find(vst3::ITimerHandler* handler)
{
    const auto found =
        std::find_if(timers.begin(), timers.end(), [handler](const Timer& timer) { return timer.handler == handler; });
    return found == timers.end() ? nullptr : &*found;
}

vst3::tresult RunLoop::registerTimer(vst3::ITimerHandler* handler, vst3::uint64 milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return vst3::kInvalidArgument;
    const Clock::duration interval = std::chrono::milliseconds(milliseconds);
    // The clock is read before taking the lock, so an injected clock function never runs while the
    // list is held.
    const Clock::time_point due = now() + interval;
    std::lock_guard lock(mutex);
    // A handler already registered gets its new interval and first call time instead of a second
    // entry, so each handler appears at most once and unregisterTimer removes it whole.
    if (Timer* timer = Find(handler))
    {
        timer->interval = interval;
        timer->due = due;
    }
    else
    {
        timers.push_back({handler, interval, due});
    }
    return vst3::kResultOk;
}

vst3::tresult RunLoop::unregisterTimer(vst3::ITimerHandler* handler)
{
    std::lock_guard lock(mutex);
    // Removing a handler that is not registered reports kInvalidArgument rather than succeeding
    // silently.
    const auto removed = std::erase_if(timers, [handler](const Timer& timer) { return timer.handler == handler; });
    return removed > 0 ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult RunLoop::queryInterface(const vst3::TUID& interfaceId, void** object)
{
    return vst3::QueryInterfaceOf<vst3::IRunLoop>(this, interfaceId, object);
}

vst3::ITimerHandler* RunLoop::TakeNextDue(Clock::time_point at)
{
    std::lock_guard lock(mutex);
    Timer* next = nullptr;
    for (Timer& timer : timers)
    {
        // The strict < keeps the first of several timers with the same due time, so ties go in
        // registration order.
        if (timer.due <= at && (next == nullptr || timer.due < next->due))
            next = &timer;
    }
    if (next == nullptr)
        return nullptr;
    // Due after `at` from now on, so each timer is called at most once per
    // round; one that fell behind is not called again to catch up.
    next->due += next->interval;
    // Example: interval 10 ms, due at 100, fired at `at` = 135: the due time becomes 110, still
    // not after 135, so it is set to 145 and the missed calls are dropped.
    if (next->due <= at)
        next->due = at + next->interval;
    ++next->calls;
    return next->handler;
}

void RunLoop::FireDueTimers()
{
    const Clock::time_point at = now();
    // The list is not held while a timer runs: a call may (un)register timers.
    while (vst3::ITimerHandler* handler = TakeNextDue(at))
        handler->onTimer();
}

std::optional<RunLoop::Clock::duration> RunLoop::TimeUntilNextDue(Clock::time_point at) const
{
    std::lock_guard lock(mutex);
    if (timers.empty())
        return std::nullopt;
    const auto earliest = std::min_element(timers.begin(), timers.end(),
                                           [](const Timer& a, const Timer& b) { return a.due < b.due; });
    // An overdue timer gives zero, not a negative wait, so the caller fires at once.
    return std::max(Clock::duration::zero(), earliest->due - at);
}

std::optional<RunLoop::Clock::duration> RunLoop::TimeUntilNextDue() const
{
    return TimeUntilNextDue(now());
}

void RunLoop::RunUntil(const std::function<bool()>& done)
{
    for (;;)
    {
        FireDueTimers();
        if (done())
            return;
        const std::optional<Clock::duration> wait = TimeUntilNextDue();
        // The woken flag is checked as the wait's predicate under the mutex, so a Wake that lands
        // between TimeUntilNextDue and this wait is not lost: the wait returns at once.
        std::unique_lock lock(mutex);
        const auto isWoken = [this] { return woken; };
        if (wait)
            wakeUp.wait_for(lock, *wait, isWoken);
        else
            wakeUp.wait(lock, isWoken);
        // Cleared after a timeout as well as after a Wake, so the next round blocks again until a
        // new Wake.
        woken = false;
    }
}

void RunLoop::RunOneRound()
{
    // Handler and call count are copied under the lock; timers registered after this point are not
    // waited for.
    std::vector<std::pair<vst3::ITimerHandler*, uint64_t>> before;
    {
        std::lock_guard lock(mutex);
        for (const Timer& timer : timers)
            before.emplace_back(timer.handler, timer.calls);
    }
    RunUntil([this, &before] {
        std::lock_guard lock(mutex);
        return std::all_of(before.begin(), before.end(), [this](const auto& entry) {
            const Timer* timer = Find(entry.first);
            // A timer unregistered meanwhile counts as done, so the round cannot wait for a call
            // that will never come.
            return timer == nullptr || timer->calls > entry.second;
        });
    });
}

void RunLoop::Wake()
{
    {
        std::lock_guard lock(mutex);
        woken = true;
    }
    // Notified after the lock is released, so the woken thread does not block straight away on the
    // mutex.
    wakeUp.notify_all();
}
