#include "platform/iplug/IdleTimer.h"

#include <utility>

namespace iplug {

IdleTimer::IdleTimer(std::chrono::milliseconds tickInterval, std::function<void()> tick, MainLoop& mainLoop)
    : loop(mainLoop), interval(tickInterval), onTick(std::move(tick))
{
    loop.Add(*this);
}

IdleTimer::~IdleTimer()
{
    loop.Remove(*this);
}

} // namespace iplug
