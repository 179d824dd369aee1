#pragma once

#include <atomic>
#include <chrono>
#include <thread>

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
// and the idle timer that, on the main thread (each tick is a main-thread
// entry), delivers the editor's queued traffic and then calls RunIdleTick.
class IPlugAPIBase : public IPluginBase, public WebViewEditorDelegate
{
public:
    static constexpr std::chrono::milliseconds kIdleInterval{50};

    IPlugAPIBase(const InstanceInfo& info, const Config& config);

    const InstanceInfo& GetInstanceInfo() const { return instanceInfo; }

    // True only on the thread currently inside this instance's block, where
    // changes cannot overlap one.
    bool IsAudioCallbackThread() const { return audioCallbackThread.load() == std::this_thread::get_id(); }
    // Whether the host may be called back and the page run a script from
    // here, now: inside one of the host's main-thread entries
    // (MainThreadEntry) and outside a block. Whatever happens anywhere else
    // is noted and reaches both at the main thread's next entry.
    bool CanCallHostNow() const { return IsInsideMainThreadEntry() && !IsAudioCallbackThread(); }
    // Main thread: what the host was not told where it happened goes out now.
    void PassOnDeferredNotices() override;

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
    // normalised first. Nothing happens while no page is loaded. Where the
    // host may not be called now (CanCallHostNow), the parameter's value is
    // queued instead and reaches the page at the next tick.
    void SendParamValueToEditor(int paramIdx, double value, bool normalized);
    // Every parameter's current value to the page, in index order: the
    // framework's step after the host restored a state.
    void SendAllParamValuesToEditor();

    // The format layer connects its host before it drives the instance.
    void SetHostNotifier(IHostNotifier* notifier) { hostNotifier.store(notifier); }

protected:
    IHostNotifier* GetHostNotifier() const { return hostNotifier.load(); }
    // The processor marks the thread that runs a block, and clears the mark
    // (an empty id) when the block ends.
    void SetAudioCallbackThread(std::thread::id thread) { audioCallbackThread.store(thread); }

    // The page's parameter messages: an edit (then the editor hook), and the
    // host's edit gestures.
    void SetParameterFromEditor(int paramIdx, double normalized) override;
    void BeginParamEditFromEditor(int paramIdx) override;
    void EndParamEditFromEditor(int paramIdx) override;
    void SendQueuedParamValueToEditor(int paramIdx) override;

private:
    // "SPVFD(index, normalised value)" to a loaded page.
    void RunParamValueScript(int paramIdx, double normalized);

    const InstanceInfo instanceInfo;
    std::atomic<std::thread::id> audioCallbackThread{};
    std::atomic<IHostNotifier*> hostNotifier{nullptr};
    IdleTimer idleTimer;
};

} // namespace iplug
