#pragma once

#include <atomic>

#include "platform/vst3/IComponentHandler.h"

// The host's answer to the plug-in's edits and restart requests. An offline
// host has no automation lanes to move, so edits are only acknowledged; the
// restart flags are collected for the host to act on between renders.
class HostComponentHandler : public vst3::IComponentHandler
{
public:
    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    // Owned by the host by value, so the count is only nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    // May come from the audio thread; only records the request.
    vst3::tresult restartComponent(vst3::int32 flags) override;

    // The flags requested since the last call, cleared.
    vst3::int32 TakeRestartFlags() { return restartFlags.exchange(0); }

private:
    std::atomic<vst3::int32> restartFlags{0};
};
