#pragma once

#include <functional>
#include <utility>

#include "platform/vst3/IComponentHandler.h"

// The host's answer to the plug-in's edits and restart requests. The
// plug-in makes them on the host's main thread: what it changes on the audio
// thread it hands on from its timers on the host's run loop. An offline host
// has no automation lanes to move, so edits are only acknowledged, and shown
// to whoever watches them; restart requests go to the host's handling of
// them.
class HostComponentHandler : public vst3::IComponentHandler
{
public:
    using RestartHandling = std::function<void(vst3::int32 flags)>;
    enum class Edit
    {
        kBegin,
        kPerform,
        kEnd,
    };
    // One edit: its kind, the parameter and, for kPerform, the value.
    using EditWatcher = std::function<void(Edit edit, vst3::ParamID id, vst3::ParamValue value)>;

    explicit HostComponentHandler(RestartHandling onRestart) : onRestart(std::move(onRestart)) {}
    void WatchEdits(EditWatcher watcher) { editWatcher = std::move(watcher); }

    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override;
    // Owned by the host by value, so the count is only nominal.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    vst3::tresult beginEdit(vst3::ParamID id) override { return Show(Edit::kBegin, id, 0.0); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override
    {
        return Show(Edit::kPerform, id, value);
    }
    vst3::tresult endEdit(vst3::ParamID id) override { return Show(Edit::kEnd, id, 0.0); }
    vst3::tresult restartComponent(vst3::int32 flags) override;

private:
    vst3::tresult Show(Edit edit, vst3::ParamID id, vst3::ParamValue value)
    {
        if (editWatcher)
            editWatcher(edit, id, value);
        return vst3::kResultOk;
    }

    RestartHandling onRestart;
    EditWatcher editWatcher;
};
