#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/hosting/AudioThread.h"
#include "host/hosting/HostedEditor.h"
#include "host/hosting/LoopTimer.h"
#include "host/validate/ScriptWatchingWindow.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Clock = RunLoop::Clock;
using namespace std::chrono_literals;

constexpr auto kTickInterval = 50ms;
constexpr double kTolerance = 0.1; // of the ticks owed
// Ticks a plug-in may miss or gain on the rhythm it started from.
constexpr int kPhaseSlack = 2;
constexpr auto kMeasured = 2s;
// The host's own wake-ups of its run loop while it measures.
constexpr vst3::uint64 kWakeUpMs = 5;

// The wake-ups the host's loop actually gave, and the ticks a timer of the
// plug-in's interval owes over them: on a busy machine the loop runs late,
// and a plug-in can tick only when it runs. Like the loop's own timers, a
// timer that fell behind by more than an interval ticks once and keeps its
// rhythm from then on.
class HostWakeUps
{
public:
    explicit HostWakeUps(RunLoop& loop) : timer(loop, kWakeUpMs, [this] { WokenUp(); }) {}

    // Counting starts now, from a tick due one interval later.
    void Restart()
    {
        owed = 0;
        nextTick = Clock::now() + kTickInterval;
    }
    int Owed() const { return owed; }

private:
    void WokenUp()
    {
        const auto now = Clock::now();
        if (now < nextTick)
            return;
        ++owed;
        nextTick += kTickInterval;
        if (nextTick <= now)
            nextTick = now + kTickInterval;
    }

    int owed = 0;
    Clock::time_point nextTick;
    LoopTimer timer;
};

// What a measurement found, as a line's detail; empty when it holds.
std::string Judge(const char* mode, int ticks, const HostWakeUps& wakeUps, Clock::duration served,
                  bool offMainThread)
{
    const int owed = wakeUps.Owed();
    const double slack = std::max<double>(kPhaseSlack, kTolerance * owed);
    const bool holds = !offMainThread && std::abs(ticks - owed) <= slack;
    if (holds)
        return {};
    char text[200];
    std::snprintf(text, sizeof text, "%s: %d ticks where the host's wake-ups owed %d (%.1f a second)%s", mode,
                  ticks, owed, owed / std::chrono::duration<double>(served).count(),
                  offMainThread ? ", some off the main thread" : "");
    return text;
}

// With the editor open: the meters reach the page on every tick.
std::string MeasureWithEditor(ValidationContext& context)
{
    PluginUnderTest instance(context.factory, context.loop);
    if (!instance.Start(48000, 2, 256))
        return "with the editor: set-up refused";
    ScriptWatchingWindow window;
    HostedEditor editor(instance.Plugin().Controller());
    editor.Open(window);
    window.FinishLoading();
    context.loop.RunOneRound();
    // One text of the first meter per tick.
    constexpr const char* kTick = "SCVFD(0, ";
    HostWakeUps wakeUps(context.loop);
    const int before = window.CountStartingWith(kTick);
    const auto start = Clock::now();
    wakeUps.Restart();
    context.loop.RunUntil([&] { return Clock::now() - start >= kMeasured; });
    const std::string found = Judge("with the editor", window.CountStartingWith(kTick) - before, wakeUps,
                                    Clock::now() - start, window.OffMainThread() > 0);
    editor.Close();
    return found;
}

// With no editor: the link shows the ticks. A second instance adopts what
// the first changes on its next tick and tells the host; the first changes
// again, on the main thread, in the same round of the loop in which the host
// hears of it, so every tick adopts once.
std::string MeasureWithoutEditor(ValidationContext& context)
{
    PluginUnderTest leader(context.factory, context.loop);
    PluginUnderTest follower(context.factory, context.loop);
    if (!leader.Start(48000, 2, 256) || !follower.Start(48000, 2, 256))
        return "without an editor: set-up refused";
    // The leader's two states, linked, with "Tape Hiss" off and on.
    HostedPlugin& leading = leader.Plugin();
    const vst3::ParamID hiss = ParameterId(leading, "Tape Hiss");
    std::vector<vst3::uint8> states[2];
    for (int on = 0; on < 2; ++on)
    {
        leading.SetParameter(ParameterId(leading, "Link"), 1.0);
        leading.SetParameter(hiss, on);
        RunOnAudioThread(context.loop, [&] { leading.DeliverPendingChanges(); });
        states[on] = leading.SaveState();
    }
    int adopted = 0;
    bool offMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    follower.Plugin().WatchEdits([&](HostComponentHandler::Edit edit, vst3::ParamID id, double) {
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
        adopted += edit == HostComponentHandler::Edit::kPerform && id == hiss;
    });
    // The follower takes the link, then one value per tick, counted from
    // its first: each new value turns over the one the follower holds, and
    // goes out once the follower has taken every value before it.
    context.loop.RunOneRound();
    HostWakeUps wakeUps(context.loop);
    int sent = 0;
    int counted = -1;
    auto start = Clock::now();
    const auto deadline = start + 3 * kMeasured;
    context.loop.RunUntil([&] {
        const auto now = Clock::now();
        if (adopted >= sent)
        {
            if (counted < 0 && sent > 0)
            {
                counted = adopted;
                start = now;
                wakeUps.Restart();
            }
            const bool followerOn = follower.Plugin().CurrentNormalized(hiss) >= 0.5;
            leading.LoadState(states[followerOn ? 0 : 1]);
            sent = adopted + 1;
        }
        return (counted >= 0 && now - start >= kMeasured) || now >= deadline;
    });
    const auto served = Clock::now() - start;
    leading.SetParameter(ParameterId(leading, "Link"), 0.0);
    RunOnAudioThread(context.loop, [&] { leading.DeliverPendingChanges(); });
    context.loop.RunOneRound();
    context.Tally(leader);
    context.Tally(follower);
    if (counted < 0)
        return "without an editor: the linked instance never followed";
    return Judge("without an editor", adopted - counted, wakeUps, served, offMainThread);
}

} // namespace

void CheckIdleTimer(ValidationContext& context)
{
    const std::string check = "idle timer";
    const std::string withEditor = MeasureWithEditor(context);
    const std::string withoutEditor = MeasureWithoutEditor(context);
    if (withEditor.empty() && withoutEditor.empty())
        context.report.Pass(check, "a tick per 50 ms of the host's wake-ups, on the main thread, with and without the editor");
    else
        context.report.Fail(check, withEditor + (withEditor.empty() || withoutEditor.empty() ? "" : "; ") + withoutEditor);
}
