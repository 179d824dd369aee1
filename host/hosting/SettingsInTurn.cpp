/*
 * Starts processing, then delivers pending changes on the audio thread once, and again after each
 * held setting SetNextHeldSetting applies, until it reports none left; finally hears the plug-in's
 * notices.
 */
#include "host/hosting/SettingsInTurn.h"

#include "host/hosting/AudioThread.h"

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
