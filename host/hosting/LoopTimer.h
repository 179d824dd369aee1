#pragma once

#include <functional>
#include <utility>

#include "platform/vst3/IRunLoop.h"

// A timer of the host's own on a run loop, registered for as long as it
// lives: onTick runs every interval on the thread that serves the loop.
class LoopTimer final : public vst3::ITimerHandler
{
public:
    LoopTimer(vst3::IRunLoop& loop, vst3::uint64 milliseconds, std::function<void()> onTick)
        : loop(loop), onTick(std::move(onTick))
    {
        loop.registerTimer(this, milliseconds);
    }
    ~LoopTimer() { loop.unregisterTimer(this); }
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void onTimer() override { onTick(); }
    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override
    {
        return vst3::QueryInterfaceOf<vst3::ITimerHandler>(this, interfaceId, object);
    }
    // Owned by whoever made it, so the count is only nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

private:
    vst3::IRunLoop& loop;
    std::function<void()> onTick;
};
