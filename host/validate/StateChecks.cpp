#include <string>
#include <vector>

#include "host/HostError.h"
#include "host/validate/ValidationChecks.h"

namespace {

using Bytes = std::vector<vst3::uint8>;

// Every parameter, the bypass included, at a random value in range.
void Randomise(HostedPlugin& plugin, std::mt19937& random)
{
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (const ParameterDescription& parameter : plugin.Parameters())
        plugin.SetParameter(parameter.id, value(random));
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

Bytes Mutated(const Bytes& state, std::mt19937& random)
{
    Bytes bytes = state;
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string text(bytes.begin(), bytes.end());
    switch (kind(random))
    {
    case 0: // a few bytes anywhere, the length field included
        for (int i = 0; i < 3; ++i)
            bytes[position(random)] = static_cast<vst3::uint8>(byte(random));
        break;
    case 1: // cut short
        bytes.resize(position(random));
        break;
    case 2: // a stretch repeated
    {
        const size_t at = position(random);
        bytes.insert(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at / 2),
                     bytes.begin() + static_cast<long>(at));
        break;
    }
    case 3: // the last value of the document no longer a number
    {
        const size_t at = text.rfind("\"value\":");
        if (at != std::string::npos)
            bytes[at + 8] = 't';
        break;
    }
    case 4: // the last name no longer a string
    {
        const size_t at = text.rfind("\"name\":\"");
        if (at != std::string::npos)
            bytes[at + 7] = '7';
        break;
    }
    default: // a value out of range or of another kind
    {
        const size_t at = text.find("\"value\":", position(random) % text.size());
        if (at != std::string::npos)
        {
            const std::string replacement = byte(random) % 2 ? "-1e308" : "null";
            bytes.insert(bytes.begin() + static_cast<long>(at + 8), replacement.begin(), replacement.end());
        }
        break;
    }
    }
    return bytes;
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
        Randomise(saved.Plugin(), context.random);
        const Bytes first = saved.Plugin().SaveState();
        PluginUnderTest restored(context.factory, context.loop);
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
    PluginUnderTest source(context.factory, context.loop);
    PluginUnderTest target(context.factory, context.loop);
    int halfApplied = 0;
    int accepted = 0;
    constexpr int kRandom = 300;
    constexpr int kMutated = 700;
    std::uniform_int_distribution<int> length(0, 1200);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < kRandom + kMutated; ++i)
    {
        // The bytes come from other settings than the target's, so anything
        // taken from them shows.
        Randomise(source.Plugin(), context.random);
        Randomise(target.Plugin(), context.random);
        Bytes bytes;
        if (i < kRandom)
        {
            bytes.resize(static_cast<size_t>(length(context.random)));
            for (vst3::uint8& b : bytes)
                b = static_cast<vst3::uint8>(byte(context.random));
        }
        else
        {
            bytes = Mutated(source.Plugin().SaveState(), context.random);
        }
        const Bytes before = target.Plugin().SaveState();
        if (Load(target.Plugin(), bytes))
            ++accepted;
        else if (target.Plugin().SaveState() != before)
            ++halfApplied;
    }
    const std::string tried = std::to_string(kRandom) + " random and " + std::to_string(kMutated) +
                              " mutated states (" + std::to_string(accepted) + " taken)";
    halfApplied == 0 ? context.report.Pass(check, tried + ": the others changed nothing")
                     : context.report.Fail(check, std::to_string(halfApplied) + " of " + tried +
                                                      " were refused but changed the state");
}
