#pragma once

#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IRunLoop.h"

// The context the host hands to the plug-in when it initialises it: the
// host's name and, when the host serves one, its run loop.
class HostContext : public vst3::IHostApplication
{
public:
    static constexpr const char* kName = "vellumbra-host";

    explicit HostContext(vst3::IRunLoop* runLoop = nullptr) : runLoop(runLoop) {}

    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    // Owned by the host by value, so the count is only nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult getName(vst3::String128 name) override;

private:
    vst3::IRunLoop* runLoop;
};
