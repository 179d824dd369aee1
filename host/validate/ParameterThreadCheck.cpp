/*
 * Sends 400 host parameter changes through zero-sample process calls on an audio thread while the
 * main loop ticks with the editor open, then judges where the plug-in's reactions landed. An edit
 * watcher on the component handler counts host calls made off the main thread and keeps the last
 * main-thread perform of "Output Gain". The script-watching window does the same for page scripts.
 * After the served time, the check fails on any off-main call, on any counted heap call, or when
 * the final "Output Gain" value did not reach the page or the host.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/hosting/AudioThread.h"
#include "host/hosting/HostedEditor.h"
#include "host/allocations/AllocationCounter.h"
#include "host/validate/ScriptWatchingWindow.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Clock = RunLoop::Clock;
using namespace std::chrono_literals;

constexpr int kChanges = 400;
// "Input Gain" ends here; gain compensation then puts "Output Gain" at the
// mirror position.
constexpr double kLastInputGain = 0.75;
// With 0.75 this is 0.25, the value that both page and host must end up with.
constexpr double kFollowingOutputGain = 1.0 - kLastInputGain;
// Long enough for two ticks of the plug-in's 50 ms timer.
constexpr auto kServed = 150ms;

std::string PageText(vst3::ParamID id, double normalized)
{
    char text[64];
    // The page must have run this exact script; %f gives six decimals, so 0.25 appears as
    // 0.250000.
    std::snprintf(text, sizeof text, "SPVFD(%u, %f)", static_cast<unsigned>(id), normalized);
    return text;
}

} // namespace

void CheckParameterThread(ValidationContext& context)
{
    const std::string check = "host changes off the main thread with the editor open";
    PluginUnderTest instance(context.factory, context.loop);
    if (!instance.Start(48000, 2, 256))
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    HostedPlugin& plugin = instance.Plugin();
    const vst3::ParamID inputGain = ParameterId(plugin, "Input Gain");
    const vst3::ParamID outputGain = ParameterId(plugin, "Output Gain");
    const vst3::ParamID compensation = ParameterId(plugin, "Gain Compensation");
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> hostCallsOffMain{0};
    // Stays NaN until heard, so the comparison at the end fails when no perform of "Output Gain"
    // arrived.
    double heardOutputGain = std::numeric_limits<double>::quiet_NaN();
    plugin.WatchEdits([&](HostComponentHandler::Edit edit, vst3::ParamID id, double value) {
        if (std::this_thread::get_id() != mainThread)
            hostCallsOffMain.fetch_add(1);
        else if (edit == HostComponentHandler::Edit::kPerform && id == outputGain)
            heardOutputGain = value;
    });
    ScriptWatchingWindow window;
    HostedEditor editor(plugin.Controller());
    editor.Open(window);
    window.FinishLoading();
    context.loop.RunOneRound();

    // Made here: a host's own bookkeeping is not the plug-in's heap call.
    std::vector<vst3::ParameterChanges> changes(kChanges);
    for (int i = 0; i < kChanges; ++i)
    {
        changes[static_cast<size_t>(i)].AddPoint(compensation, 0, 1.0);
        // Change i sets input gain to 0.75 × (i + 1) / 400, a ramp that ends at exactly 0.75 when
        // i = 399; every change also switches compensation on.
        changes[static_cast<size_t>(i)].AddPoint(inputGain, 0,
                                                 kLastInputGain * (i + 1) / kChanges);
    }
    // Calls without samples, as hosts make to pass changes between blocks
    // (VST2 and AAX hosts set parameters so), while the main thread ticks.
    RunOnAudioThread(context.loop, [&] {
        for (vst3::ParameterChanges& change : changes)
            instance.Process(0, &change);
    });
    const auto served = Clock::now() + kServed;
    // Runs the main loop for the served time, giving the plug-in's main-thread timer room to pass
    // the changes on.
    context.loop.RunUntil([&] { return Clock::now() >= served; });
    editor.Close();
    context.Tally(instance);

    std::vector<std::string> faults;
    if (const int scripts = window.OffMainThread(); scripts > 0)
        faults.push_back(std::to_string(scripts) + " page scripts off the main thread");
    if (const int calls = hostCallsOffMain.load(); calls > 0)
        faults.push_back(std::to_string(calls) + " host calls off the main thread");
    // Heap calls are judged only when CountedAllocations reports that counting is available.
    if (CountedAllocations::Available() && instance.HeapCalls() > 0)
        faults.push_back(std::to_string(instance.HeapCalls()) + " heap calls on the setting thread");
    if (!window.Ran(PageText(outputGain, kFollowingOutputGain)))
        faults.push_back("the page did not show \"Output Gain\" following");
    if (!(std::abs(heardOutputGain - kFollowingOutputGain) < 1e-6))
        faults.push_back("the host did not hear \"Output Gain\" follow");
    context.report.Conclude(check, faults,
                            std::to_string(kChanges) +
                                " changes reach the page and the host on the main thread by the next tick, no heap "
                                "call where they are made");
}
