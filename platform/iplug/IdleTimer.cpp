/*
 * Gives the timer two ways to tick: registration with a host run loop, which then calls onTimer,
 * and WakeUp, which checks irregular idle calls against a running due time.
 */
#include "platform/iplug/IdleTimer.h"

#include <utility>

namespace iplug {

IdleTimer::IdleTimer(std::chrono::milliseconds tickInterval, std::function<void()> tick)
    : interval(tickInterval), onTick(std::move(tick)), nextTick(Clock::now() + tickInterval)
{
}

IdleTimer::~IdleTimer()
{
    Stop();
}

void IdleTimer::RunOn(vst3::IRunLoop* loop)
{
    if (runLoop)
        runLoop->unregisterTimer(this);
    runLoop = vst3::IPtr<vst3::IRunLoop>::Share(loop);
    if (runLoop && runLoop->registerTimer(this, static_cast<vst3::uint64>(interval.count())) != vst3::kResultOk)
        runLoop = {};
}

void IdleTimer::WakeUp(Clock::time_point now)
{
    if (now < nextTick)
        return;
    nextTick += interval;
    // With a 10 ms interval and nextTick at 100, a wake at 135 moves it to 110, still behind, so
    // the rhythm restarts at 145.
    if (nextTick <= now)
        nextTick = now + interval;
    onTick();
}

vst3::tresult IdleTimer::queryInterface(const vst3::TUID& interfaceId, void** object)
{
    return vst3::QueryInterfaceOf<vst3::ITimerHandler>(this, interfaceId, object);
}

} // namespace iplug
