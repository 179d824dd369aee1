#pragma once

#include <chrono>
#include <functional>

#include "platform/iplug/MainLoop.h"

namespace iplug {

// A repeating timer on the main loop: runs onTick every interval from its
// construction to its destruction. The first tick comes one interval after
// construction.
class IdleTimer
{
public:
    IdleTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
              MainLoop& loop = MainLoop::Get());
    ~IdleTimer();
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

private:
    friend class MainLoop;
    MainLoop& loop;
    std::chrono::milliseconds interval;
    std::chrono::milliseconds due{0};
    std::function<void()> onTick;
};

} // namespace iplug
