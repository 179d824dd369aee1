#pragma once

#include <atomic>
#include <chrono>

#include "platform/iplug/Config.h"
#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/IPluginBase.h"
#include "platform/iplug/IdleTimer.h"
#include "platform/iplug/InstanceInfo.h"
#include "platform/iplug/ParamChangeSource.h"
#include "platform/iplug/WebViewEditorDelegate.h"

namespace iplug {

// The parameter and editor side of a plug-in as the framework drives it:
// parameter hooks, changes the plug-in makes itself, values sent to the page,
// and the idle timer that, on the main thread, delivers the editor's queued
// traffic and then calls RunIdleTick.
class IPlugAPIBase : public IPluginBase, public WebViewEditorDelegate
{
public:
    static constexpr std::chrono::milliseconds kIdleInterval{50};

    IPlugAPIBase(const InstanceInfo& info, const Config& config);

    const InstanceInfo& GetInstanceInfo() const { return instanceInfo; }

    // Parameter hook: runs for every change with its source. By default it
    // forwards the index alone to ApplyParamChange.
    virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);
    virtual void ApplyParamChange(int /*paramIdx*/) {}
    // Per-parameter editor hook after a change from the editor, at
    // initialisation and after a state read.
    virtual void UpdateEditorForParam(int /*paramIdx*/, ParamChangeSource /*source*/) {}
    // Every kIdleInterval on the main thread, editor open or not.
    virtual void RunIdleTick() {}
    // Delivers the editor's queued traffic, then calls RunIdleTick. It lives
    // as long as the instance; the format layer registers it with the host's
    // run loop once the host offers one.
    IdleTimer& GetIdleTimer() { return idleTimer; }

    // For every parameter in index order: the parameter hook, then the editor
    // hook, with source (the initialisation pass uses kSourceReset).
    void OnParamReset(ParamChangeSource source);

    // Sets the parameter from a normalised value, tells the host, then runs
    // the parameter hook with kSourceEditor.
    void SetParamNormalizedAndNotify(int paramIdx, double normalized);

    // Sends "SPVFD(index, normalised value)" to the page; a plain value is
    // normalised first. Nothing happens while no page is loaded. Main thread.
    void SendParamValueToEditor(int paramIdx, double value, bool normalized);
    // Every parameter's current value to the page, in index order: the
    // framework's step after the host restored a state. Main thread.
    void SendAllParamValuesToEditor();

    // The format layer connects its host before it drives the instance.
    void SetHostNotifier(IHostNotifier* notifier) { hostNotifier.store(notifier); }

protected:
    IHostNotifier* GetHostNotifier() const { return hostNotifier.load(); }

    // The page's parameter messages: an edit (then the editor hook), and the
    // host's edit gestures.
    void SetParameterFromEditor(int paramIdx, double normalized) override;
    void BeginParamEditFromEditor(int paramIdx) override;
    void EndParamEditFromEditor(int paramIdx) override;
    void SendQueuedParamValueToEditor(int paramIdx) override;

private:
    const InstanceInfo instanceInfo;
    std::atomic<IHostNotifier*> hostNotifier{nullptr};
    IdleTimer idleTimer;
};

} // namespace iplug
