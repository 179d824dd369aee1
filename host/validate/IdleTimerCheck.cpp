#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host/AudioThread.h"
#include "host/HostedEditor.h"
#include "host/validate/ScriptWatchingWindow.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Clock = RunLoop::Clock;
using namespace std::chrono_literals;

constexpr double kTickRate = 20.0;  // ticks per second
constexpr double kTolerance = 0.1;  // of the rate
constexpr auto kMeasured = 2s;

// What a measurement found, as a line's detail; empty when it holds.
std::string Judge(const char* mode, int ticks, Clock::duration served, bool offMainThread)
{
    const double rate = ticks / std::chrono::duration<double>(served).count();
    char text[160];
    std::snprintf(text, sizeof text, "%s: %.1f ticks a second%s", mode, rate,
                  offMainThread ? ", some off the main thread" : "");
    const bool holds = !offMainThread && rate >= kTickRate * (1.0 - kTolerance) && rate <= kTickRate * (1.0 + kTolerance);
    return holds ? std::string() : text;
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
    const int before = window.CountStartingWith(kTick);
    const auto start = Clock::now();
    context.loop.RunUntil([&] { return Clock::now() - start >= kMeasured; });
    const std::string found = Judge("with the editor", window.CountStartingWith(kTick) - before, Clock::now() - start,
                                    window.OffMainThread() > 0);
    editor.Close();
    return found;
}

// With no editor: the link shows the ticks. A second instance adopts what
// the first changes on its next tick and tells the host; the first changes
// again as soon as the host hears of it, so every tick adopts once.
std::string MeasureWithoutEditor(ValidationContext& context)
{
    PluginUnderTest leader(context.factory, context.loop);
    PluginUnderTest follower(context.factory, context.loop);
    if (!leader.Start(48000, 2, 256) || !follower.Start(48000, 2, 256))
        return "without an editor: set-up refused";
    const vst3::ParamID link = ParameterId(leader.Plugin(), "Link");
    const vst3::ParamID hiss = ParameterId(leader.Plugin(), "Tape Hiss");
    int adopted = 0;
    bool offMainThread = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    follower.Plugin().WatchEdits([&](HostComponentHandler::Edit edit, vst3::ParamID id, double) {
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
        adopted += edit == HostComponentHandler::Edit::kPerform && id == hiss;
    });
    auto set = [&](vst3::ParamID id, double value) {
        RunOnAudioThread(context.loop, [&] {
            vst3::ParameterChanges changes;
            changes.AddPoint(id, 0, value);
            leader.Process(0, &changes);
        });
    };
    set(link, 1.0);
    // The follower takes the link, then one value per tick.
    const auto start = Clock::now();
    int changed = 0;
    while (Clock::now() - start < kMeasured)
    {
        if (adopted == changed)
            set(hiss, ++changed % 2 == 0 ? 1.0 : 0.0);
        const auto next = Clock::now() + 1ms;
        context.loop.RunUntil([&] { return Clock::now() >= next; });
    }
    const auto served = Clock::now() - start;
    set(link, 0.0);
    context.loop.RunOneRound();
    context.Tally(leader);
    context.Tally(follower);
    return Judge("without an editor", adopted, served, offMainThread);
}

} // namespace

void CheckIdleTimer(ValidationContext& context)
{
    const std::string check = "idle timer";
    const std::string withEditor = MeasureWithEditor(context);
    const std::string withoutEditor = MeasureWithoutEditor(context);
    if (withEditor.empty() && withoutEditor.empty())
        context.report.Pass(check, "20 ticks a second on the main thread, with and without the editor");
    else
        context.report.Fail(check, withEditor + (withEditor.empty() || withoutEditor.empty() ? "" : "; ") + withoutEditor);
}
