#include <string>

#include "host/hosting/AudioThread.h"
#include "host/validate/ValidationChecks.h"

void CheckLatencyReachesHost(ValidationContext& context)
{
    const std::string check = "latency reaches the host";
    PluginUnderTest instance(context.factory, context.loop);
    if (!instance.Start(48000, 2, 256))
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    HostedPlugin& plugin = instance.Plugin();
    const vst3::ParamID oversampling = ParameterId(plugin, "Oversampling");
    // Each change comes as automation on the audio thread; the host learns of
    // it through the plug-in's own call on the run loop, and then knows what
    // the plug-in reports.
    std::string faults;
    for (double choice : {0.0, 1.0, 2.0, 0.0, 3.0})
    {
        RunOnAudioThread(context.loop, [&] {
            vst3::ParameterChanges changes;
            changes.AddPoint(oversampling, 0, choice / 3.0);
            instance.FillTestSignal(256, 0.5);
            instance.Process(256, &changes);
        });
        context.loop.RunOneRound();
        const vst3::uint32 reported = plugin.Processor().getLatencySamples();
        if (plugin.Latency() != reported)
            faults += (faults.empty() ? "" : ", ") + ("choice " + std::to_string(static_cast<int>(choice)) + ": host knows " +
                      std::to_string(plugin.Latency()) + ", plug-in reports " + std::to_string(reported));
    }
    context.Tally(instance);
    faults.empty() ? context.report.Pass(check, "changes made on the audio thread reach the host on its run loop")
                   : context.report.Fail(check, faults);
}
