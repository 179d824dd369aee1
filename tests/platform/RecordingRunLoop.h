#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/vst3/IRunLoop.h"
#include "tests/UnownedObject.h"

// A host's run loop for tests: keeps the registered timers with their
// intervals, and calls them when the test says so.
class RecordingRunLoop : public UnownedObject<vst3::IRunLoop>
{
public:
    using Registration = std::pair<vst3::ITimerHandler*, vst3::uint64>;

    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::uint64 milliseconds) override
    {
        unregisterTimer(handler);
        timers.emplace_back(handler, milliseconds);
        return vst3::kResultOk;
    }
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override
    {
        return std::erase_if(timers, [handler](const Registration& r) { return r.first == handler; }) > 0
                   ? vst3::kResultOk
                   : vst3::kInvalidArgument;
    }

    // Calls every registered timer once, as when one interval has passed.
    void FireAll()
    {
        const auto due = timers;
        for (const Registration& r : due)
            r.first->onTimer();
    }

    std::vector<Registration> timers;
};
