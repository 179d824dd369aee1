#include "host/SettingsInTurn.h"

#include <chrono>

#include "host/AudioThread.h"

namespace {

// Two of a plug-in's idle intervals (it ticks 20 times a second): what a
// setting made on the audio thread tells the host (a new latency) comes from
// the plug-in's main-thread timer, within one interval of the run loop's
// service.
constexpr auto kPluginNotice = std::chrono::milliseconds(100);

} // namespace

void StartProcessingWithSettings(RunLoop& loop, HostedPlugin& plugin, double sampleRate, int channels,
                                 int maxBlockSize)
{
    plugin.StartProcessing(sampleRate, channels, maxBlockSize);
    const auto deliver = [&plugin] { plugin.DeliverPendingChanges(); };
    RunOnAudioThread(loop, deliver);
    if (!plugin.SetNextHeldSetting())
    {
        loop.RunOneRound();
        return;
    }
    do
        RunOnAudioThread(loop, deliver);
    while (plugin.SetNextHeldSetting());
    const auto served = RunLoop::Clock::now() + kPluginNotice;
    loop.RunUntil([&] { return RunLoop::Clock::now() >= served; });
}
