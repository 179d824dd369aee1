#include <memory>
#include <thread>
#include <vector>

#include "host/hosting/AudioThread.h"
#include "host/validate/ValidationChecks.h"

namespace {

constexpr int kBlocks = 300;
constexpr int kFrames = 256;

// The parameters the blocks move, looked up once before the audio threads run.
struct AutomatedIds
{
    vst3::ParamID mixerEnabled;
    vst3::ParamID inputGain;
    vst3::ParamID tapeType;
    vst3::ParamID oversampling;
};

// Settings for one block, the same for both instances: the tape section, the
// gains and the oversampling move, the desk stays off (its channels draw a
// detune of their own per instance).
void Automate(const AutomatedIds& ids, int block, vst3::ParameterChanges& changes)
{
    changes.AddPoint(ids.mixerEnabled, 0, 0.0);
    changes.AddPoint(ids.inputGain, 0, 0.5 + 0.01 * (block % 20));
    changes.AddPoint(ids.tapeType, 0, (block / 30 % 3) / 2.0);
    changes.AddPoint(ids.oversampling, 0, (block / 50 % 4) / 3.0);
}

std::vector<std::vector<double>> Run(PluginUnderTest& instance, const AutomatedIds& ids)
{
    std::vector<std::vector<double>> output;
    for (int block = 0; block < kBlocks; ++block)
    {
        vst3::ParameterChanges changes;
        Automate(ids, block, changes);
        instance.FillTestSignal(kFrames, 0.5);
        instance.Process(kFrames, &changes);
        for (int c = 0; c < instance.Channels(); ++c)
            output.emplace_back(instance.Output(c).begin(), instance.Output(c).begin() + kFrames);
    }
    return output;
}

} // namespace

void CheckTwoThreads(ValidationContext& context)
{
    const std::string check = "two instances on two threads";
    std::vector<std::unique_ptr<PluginUnderTest>> instances;
    for (int i = 0; i < 2; ++i)
    {
        instances.push_back(std::make_unique<PluginUnderTest>(context.factory, context.loop));
        if (!instances.back()->Start(48000, 2, kFrames))
        {
            context.report.Fail(check, "set-up refused");
            return;
        }
    }
    const HostedPlugin& plugin = instances[0]->Plugin();
    const AutomatedIds ids{ParameterId(plugin, "Mixer Enabled"), ParameterId(plugin, "Input Gain"),
                           ParameterId(plugin, "Tape Type"), ParameterId(plugin, "Oversampling")};
    // Two audio threads while the main thread serves the run loop.
    std::vector<std::vector<double>> outputs[2];
    RunOnAudioThread(context.loop, [&] {
        std::thread second([&] { outputs[1] = Run(*instances[1], ids); });
        outputs[0] = Run(*instances[0], ids);
        second.join();
    });
    for (const auto& instance : instances)
        context.Tally(*instance);
    outputs[0] == outputs[1]
        ? context.report.Pass(check, std::to_string(kBlocks) + " blocks each at once, the same output")
        : context.report.Fail(check, "the same settings and input gave different output");
}
