#include <memory>
#include <string>
#include <vector>

#include "host/common/HostError.h"
#include "host/validate/LikeInstances.h"
#include "host/validate/StateMutations.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Bytes = std::vector<vst3::uint8>;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
// Rendered after a refused state: enough to hear a reset of any filter or
// of the oversampler, and the bypass or a gain taken from the state.
constexpr int kFramesAfterRefusal = 64;

// A random value in range for every parameter, the bypass included.
std::vector<double> RandomValues(const HostedPlugin& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<double> value(0.0, 1.0);
    std::vector<double> values;
    for (size_t i = 0; i < plugin.Parameters().size(); ++i)
        values.push_back(value(random));
    return values;
}

// Sets the values as a host does while processing: through the controller,
// delivered before the next block; then the host's main thread hears what the
// plug-in made of them (a new latency, which the host's bypass follows).
void Apply(HostedPlugin& plugin, const std::vector<double>& values)
{
    const std::vector<ParameterDescription>& parameters = plugin.Parameters();
    for (size_t i = 0; i < parameters.size(); ++i)
        plugin.SetParameter(parameters[i].id, values[i]);
    plugin.DeliverPendingChanges();
    plugin.HearPluginNotices();
}

// True when the plug-in took the bytes as its state.
bool Load(HostedPlugin& plugin, const Bytes& bytes)
{
    try
    {
        plugin.LoadState(bytes);
        return true;
    }
    catch (const HostError&)
    {
        return false;
    }
}

} // namespace

void CheckStateRoundTrip(ValidationContext& context)
{
    const std::string check = "state round trip";
    int mismatches = 0;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        PluginUnderTest saved(context.factory, context.loop);
        PluginUnderTest restored(context.factory, context.loop);
        if (!saved.Start(kRate, 2, kFrames) || !restored.Start(kRate, 2, kFrames))
        {
            context.report.Fail(check, "set-up refused");
            return;
        }
        Apply(saved.Plugin(), RandomValues(saved.Plugin(), context.random));
        const Bytes first = saved.Plugin().SaveState();
        if (!Load(restored.Plugin(), first) || restored.Plugin().SaveState() != first)
            ++mismatches;
        // Restoring into the instance that saved it changes nothing either.
        if (!Load(saved.Plugin(), first) || saved.Plugin().SaveState() != first)
            ++mismatches;
    }
    const std::string tried = std::to_string(kRounds) + " random settings saved, restored and saved again";
    mismatches == 0 ? context.report.Pass(check, tried + ": byte for byte")
                    : context.report.Fail(check, std::to_string(mismatches) + " differences in " + tried);
}

void CheckStateFuzz(ValidationContext& context)
{
    const std::string check = "state fuzz";
    constexpr int kRandom = 300;
    constexpr int kMutated = 700;
    constexpr int kCut = 200;
    // The bytes come from a source with other settings than the target's, so
    // anything taken from them shows; the target's like twin gets the same
    // settings and the states the target takes, and nothing else.
    PluginUnderTest source(context.factory, context.loop);
    auto pair = std::make_unique<LikeInstances>(context, Settings{}, kRate, 2, kFrames);
    if (!source.Start(kRate, 2, kFrames) || !pair->Started())
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    int accepted = 0;
    int stateChanged = 0;
    int soundChanged = 0;
    for (int i = 0; i < kRandom + kMutated + kCut; ++i)
    {
        HostedPlugin& target = pair->Treated().Plugin();
        Apply(source.Plugin(), RandomValues(source.Plugin(), context.random));
        const std::vector<double> values = RandomValues(target, context.random);
        Apply(target, values);
        Apply(pair->Untouched().Plugin(), values);

        Bytes bytes;
        if (i < kRandom)
            bytes = RandomState(context.random);
        else if (i < kRandom + kMutated)
            bytes = Mutated(source.Plugin().SaveState(), context.random);
        else
            bytes = Cut(source.Plugin().SaveState(), i - kRandom - kMutated, context.random);

        const Bytes before = target.SaveState();
        if (Load(target, bytes))
        {
            ++accepted;
            Load(pair->Untouched().Plugin(), bytes);
            continue;
        }
        if (target.SaveState() != before)
            ++stateChanged;
        const size_t refusedAt = pair->Frames();
        pair->Run(1, kFramesAfterRefusal, 0.5);
        if (pair->FirstDifference(refusedAt))
        {
            ++soundChanged;
            // Afresh, so that every later state is judged on its own.
            pair->Tally(context);
            pair = std::make_unique<LikeInstances>(context, Settings{}, kRate, 2, kFrames);
            if (!pair->Started())
            {
                context.report.Fail(check, "set-up refused");
                return;
            }
        }
    }
    pair->Tally(context);
    context.Tally(source);
    const std::string tried = std::to_string(kRandom) + " random, " + std::to_string(kMutated) + " mutated and " +
                              std::to_string(kCut) + " cut states (" + std::to_string(accepted) + " taken)";
    if (stateChanged == 0 && soundChanged == 0)
    {
        context.report.Pass(check, tried + ": the others changed neither the saved state nor an output sample");
        return;
    }
    context.report.Fail(check, "of " + tried + ", refused ones changed the saved state " +
                                   std::to_string(stateChanged) + " times and the output " +
                                   std::to_string(soundChanged) + " times");
}
