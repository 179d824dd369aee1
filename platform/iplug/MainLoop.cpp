#include "platform/iplug/MainLoop.h"

#include <algorithm>

#include "platform/iplug/IdleTimer.h"

namespace iplug {

MainLoop& MainLoop::Get()
{
    static MainLoop loop;
    return loop;
}

void MainLoop::Add(IdleTimer& timer)
{
    std::lock_guard lock(mutex);
    timer.due = now + timer.interval;
    timers.push_back(&timer);
}

void MainLoop::Remove(IdleTimer& timer)
{
    std::lock_guard lock(mutex);
    std::erase(timers, &timer);
}

void MainLoop::Advance(std::chrono::milliseconds elapsed)
{
    // The lock is held while a timer fires, so a timer is never removed
    // (its owner destroyed) in the middle of its own tick.
    std::lock_guard lock(mutex);
    const auto target = now + elapsed;
    for (;;)
    {
        IdleTimer* next = nullptr;
        for (IdleTimer* timer : timers)
        {
            if (timer->due <= target && (next == nullptr || timer->due < next->due))
                next = timer;
        }
        if (next == nullptr)
            break;
        now = next->due;
        next->due += next->interval;
        next->onTick();
    }
    now = target;
}

} // namespace iplug
