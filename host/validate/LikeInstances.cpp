/*
 * Runs two instances made alike by the context, with the same settings and the same test signal,
 * where only the treated one may receive parameter changes. Both outputs are recorded block by
 * block, so FirstDifference can find the first frame from a given index where the treated render
 * departs from the untouched one.
 */
#include "host/validate/LikeInstances.h"

LikeInstances::LikeInstances(ValidationContext& context, const Settings& settings, double rate, int channels,
                             int maxBlockSize)
    : treated(context.MakeLikeInstance()), untouched(context.MakeLikeInstance())
{
    ApplySettings(treated->Plugin(), settings);
    ApplySettings(untouched->Plugin(), settings);
    // True only when both instances start; if the treated one refuses, the untouched one is never
    // started.
    started = treated->Start(rate, channels, maxBlockSize) && untouched->Start(rate, channels, maxBlockSize);
}

void LikeInstances::Fill(int blockFrames, double amplitude)
{
    treated->FillTestSignal(blockFrames, amplitude);
    untouched->FillTestSignal(blockFrames, amplitude);
}

// The untouched instance always processes without changes. Each render is recorded after its
// block, and frames counts the frames recorded per instance.
void LikeInstances::Process(int blockFrames, vst3::ParameterChanges* treatedChanges)
{
    treated->Process(blockFrames, treatedChanges);
    untouched->Process(blockFrames);
    treated->Record(blockFrames, treatedRender);
    untouched->Record(blockFrames, untouchedRender);
    frames += static_cast<size_t>(blockFrames);
}

void LikeInstances::Run(int blocks, int blockFrames, double amplitude)
{
    for (int block = 0; block < blocks; ++block)
    {
        Fill(blockFrames, amplitude);
        Process(blockFrames);
    }
}

std::optional<size_t> LikeInstances::FirstDifference(size_t from) const
{
    return ::FirstDifference(treatedRender, untouchedRender, from);
}

void LikeInstances::Tally(ValidationContext& context) const
{
    context.Tally(*treated);
    context.Tally(*untouched);
}

// Each setting pairs a parameter title with a normalized value, and ParameterId resolves the title
// on the given plugin.
void ApplySettings(HostedPlugin& plugin, const Settings& settings)
{
    for (const auto& [title, normalized] : settings)
        plugin.SetParameter(ParameterId(plugin, title), normalized);
}
