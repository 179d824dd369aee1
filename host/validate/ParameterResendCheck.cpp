#include <optional>
#include <string>
#include <vector>

#include "host/validate/LikeInstances.h"
#include "host/validate/ValidationChecks.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
// Signal first, so the filters hold a state that a reset would lose.
constexpr int kBlocksBeforeResend = 8;
constexpr int kBlocksBetweenResends = 8;
constexpr int kBlocksAfterResends = 8;

struct ResendCase
{
    const char* name;
    Settings settings;
};

// Each oversampling choice, both routings, the tape types and speeds, and
// gains away from 0 dB with and without compensation.
const ResendCase kCases[] = {
    {"defaults", {}},
    {"no oversampling", {{"Oversampling", 0.0}}},
    {"2X, tape before the desk",
     {{"Oversampling", 1.0 / 3.0}, {"Routing", 1.0}, {"Tape Type", 0.5}, {"Tape Speed", 1.0}}},
    {"4X, gains and bands moved",
     {{"Oversampling", 2.0 / 3.0},
      {"Input Gain", 0.625},
      {"High Shelf Gain", 0.75},
      {"Peak Gain", 0.25},
      {"Low Shelf Gain", 0.875},
      {"Tape Type", 1.0}}},
    {"no compensation, hiss off",
     {{"Gain Compensation", 0.0}, {"Output Gain", 0.375}, {"Mixer Hiss", 0.0}, {"Tape Hiss", 0.0}}},
};

// The parameters sent again: every one, or the one named.
bool Resent(const ParameterDescription& parameter, const std::optional<std::string>& only)
{
    return !only || parameter.title == *only;
}

// Renders a case twice, once with the parameters' current values sent again
// in the middle; a fault text when the renders differ.
std::optional<std::string> ResendFault(ValidationContext& context, const ResendCase& resend,
                                       const std::optional<std::string>& only = std::nullopt)
{
    LikeInstances pair(context, resend.settings, kRate, 2, kFrames);
    if (!pair.Started())
        return "set-up refused";
    pair.Run(kBlocksBeforeResend, kFrames, 0.5);
    HostedPlugin& plugin = pair.Treated().Plugin();

    // As automation with a block, the way a host plays back a flat line.
    const size_t automated = pair.Frames();
    vst3::ParameterChanges changes;
    for (const ParameterDescription& parameter : plugin.Parameters())
        if (Resent(parameter, only))
            changes.AddPoint(parameter.id, 0, plugin.CurrentNormalized(parameter.id));
    pair.Fill(kFrames, 0.5);
    pair.Process(kFrames, &changes);
    pair.Run(kBlocksBetweenResends, kFrames, 0.5);

    // Through the controller, delivered with a call without samples, the way
    // a host passes on its own view of the parameters.
    const size_t controlled = pair.Frames();
    for (const ParameterDescription& parameter : plugin.Parameters())
        if (Resent(parameter, only))
            plugin.SetParameter(parameter.id, plugin.CurrentNormalized(parameter.id));
    plugin.DeliverPendingChanges();
    pair.Run(kBlocksAfterResends, kFrames, 0.5);
    pair.Tally(context);

    const std::optional<size_t> frame = pair.FirstDifference();
    if (!frame)
        return std::nullopt;
    const char* when = *frame < automated    ? "before any was sent, so like instances differ"
                       : *frame < controlled ? "after the values came as automation"
                                             : "after the values came through the controller";
    return "the output changed at frame " + std::to_string(*frame) + ", " + when;
}

} // namespace

void CheckParameterResend(ValidationContext& context)
{
    const std::string check = "parameter values sent again";
    std::vector<std::string> faults;
    for (const ResendCase& resend : kCases)
    {
        const std::optional<std::string> fault = ResendFault(context, resend);
        if (!fault)
            continue;
        // At the first case that fails: which parameters change the output
        // when sent again alone.
        std::string culprits;
        if (faults.empty())
        {
            PluginUnderTest probe(context.factory, context.loop);
            for (const ParameterDescription& parameter : probe.Plugin().Parameters())
                if (ResendFault(context, resend, parameter.title))
                    culprits += (culprits.empty() ? "" : ", ") + ("\"" + parameter.title + "\"");
        }
        faults.push_back(std::string(resend.name) + ": " + *fault +
                         (culprits.empty() ? "" : " (so does each of " + culprits + " sent alone)"));
    }
    context.report.Conclude(check, faults,
                            std::to_string(std::size(kCases)) +
                                " settings, every value sent again as automation and through the controller: no "
                                "output sample changed");
}
