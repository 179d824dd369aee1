#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/vst3/IRunLoop.h"

// The host's run loop: the timers plug-ins register, called on the thread
// that serves the loop (the host's main thread). Run serves it on its own;
// another event loop can drive it instead by calling FireDueTimers when
// TimeUntilNextDue has passed. Timers are registered, unregistered (also
// from inside a timer call) and called on that thread; Wake may come from
// any thread.
class RunLoop final : public vst3::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    explicit RunLoop(Now now = Clock::now);
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The first call comes one interval after registration.
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::uint64 milliseconds) override;
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    // Owned by the host, which outlives the plug-ins, so the count is only
    // nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    // Calls every timer that is due, earliest first, each at most once: one
    // that fell behind by several intervals is called once and then keeps
    // its rhythm from now on.
    void FireDueTimers();
    // How long until the next timer is due (zero when one is due now);
    // nothing while no timer is registered.
    std::optional<Clock::duration> TimeUntilNextDue() const;

    // Serves the loop on this thread until `done` holds. It is checked after
    // each round of timers and after each Wake.
    void RunUntil(const std::function<bool()>& done);
    // Serves the loop until every timer registered now has been called once
    // more, so that whatever a plug-in noted for its timers before this call
    // has been handed on.
    void RunOneRound();
    // Makes a RunUntil on another thread check its condition now.
    void Wake();

private:
    struct Timer
    {
        vst3::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
        uint64_t calls = 0;
    };

    Timer* Find(vst3::ITimerHandler* handler);
    // The earliest timer due at `at`, moved on to its next call; null if
    // none is due.
    vst3::ITimerHandler* TakeNextDue(Clock::time_point at);
    std::optional<Clock::duration> TimeUntilNextDue(Clock::time_point at) const;

    const Now now;
    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    bool woken = false;
    std::vector<Timer> timers;
};
