/*
 * Starts processing and delivers pending changes on the audio thread, then repeats the delivery
 * once after each held setting is set, before the plug-in's notices are heard.
 */
#include "host/SettingsInTurn.h"

#include "host/AudioThread.h"

void StartProcessingWithSettings(RunLoop& loop, HostedPlugin& plugin, double sampleRate, int channels,
                                 int maxBlockSize)
{
    plugin.StartProcessing(sampleRate, channels, maxBlockSize);
    const auto deliver = [&plugin] { plugin.DeliverPendingChanges(); };
    RunOnAudioThread(loop, deliver);
    while (plugin.SetNextHeldSetting())
        RunOnAudioThread(loop, deliver);
    plugin.HearPluginNotices();
}
