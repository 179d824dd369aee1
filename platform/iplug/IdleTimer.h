#pragma once

#include <chrono>
#include <functional>

#include "platform/vst3/IPtr.h"
#include "platform/vst3/IRunLoop.h"

namespace iplug {

// A repeating timer of the framework on the host's main thread. The host's
// run loop calls onTimer every interval while the timer is registered with
// it. A format whose host offers no run loop wakes the timer instead from the
// host's own main-thread idle calls, which come more often than the interval
// and at no fixed pace: WakeUp ticks once an interval has passed, keeping the
// rhythm from construction on. A test may call onTimer itself, the same entry.
class IdleTimer final : public vst3::ITimerHandler
{
public:
    using Clock = std::chrono::steady_clock;

    IdleTimer(std::chrono::milliseconds interval, std::function<void()> onTick);
    // Unregisters: the loop never calls a timer that is gone.
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // Registers with the host's loop, leaving the one before; null only
    // unregisters. Main thread.
    void RunOn(vst3::IRunLoop* loop);
    void Stop() { RunOn(nullptr); }

    void onTimer() override { onTick(); }

    // A main-thread wake-up from the host: ticks when the next tick is due.
    // One that falls behind by more than an interval ticks once and keeps
    // its rhythm from then on.
    void WakeUp(Clock::time_point now = Clock::now());

    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    // A member of the object it ticks for, so the count is only nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

private:
    std::chrono::milliseconds interval;
    std::function<void()> onTick;
    vst3::IPtr<vst3::IRunLoop> runLoop;
    Clock::time_point nextTick;
};

} // namespace iplug
