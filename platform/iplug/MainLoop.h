#pragma once

#include <chrono>
#include <mutex>
#include <vector>

namespace iplug {

class IdleTimer;

// The timer service of the host's main thread. Timers fire only inside
// Advance, on the thread that calls it, so whoever runs the main loop (the
// host's event loop, or a test stepping time by hand) decides when ticks
// happen and no extra thread is involved. Advance must run on the thread
// that creates and destroys the instances, like a message-loop timer; a
// timer callback must not create or destroy timers.
class MainLoop
{
public:
    // The process-wide loop that instances register their idle timers with.
    static MainLoop& Get();

    MainLoop() = default;
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Moves the loop's clock on by elapsed and fires every timer that falls
    // due on the way, earliest first (timers due together in the order they
    // were started).
    void Advance(std::chrono::milliseconds elapsed);

private:
    friend class IdleTimer;
    void Add(IdleTimer& timer);
    void Remove(IdleTimer& timer);

    std::mutex mutex;
    std::vector<IdleTimer*> timers;
    std::chrono::milliseconds now{0};
};

} // namespace iplug
