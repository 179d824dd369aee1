#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/validate/Render.h"
#include "host/validate/ValidationContext.h"

// Parameters by title, each with a normalised value.
using Settings = std::vector<std::pair<std::string, double>>;

// Two instances made alike, given the same settings and the same input: one
// is treated to what a check tries, the other left untouched, and both
// renders are kept, so that anything the treatment changed shows in a
// sample.
class LikeInstances
{
public:
    // Both are made, given the settings and set up at rate; Started() says
    // whether the plug-in took the set-up.
    LikeInstances(ValidationContext& context, const Settings& settings, double rate, int channels,
                  int maxBlockSize);

    bool Started() const { return started; }
    PluginUnderTest& Treated() { return *treated; }
    PluginUnderTest& Untouched() { return *untouched; }

    // The same test signal into both inputs.
    void Fill(int frames, double amplitude);
    // One block through both, recorded; the changes go to the treated one.
    void Process(int frames, vst3::ParameterChanges* treatedChanges = nullptr);
    // Fill and Process for this many blocks.
    void Run(int blocks, int frames, double amplitude);

    // Where the renders part, if they do, at or after frame `from`.
    std::optional<size_t> FirstDifference(size_t from = 0) const;
    // The frames processed so far.
    size_t Frames() const { return frames; }

    // Adds both instances' blocks and heap calls to the context's tally.
    void Tally(ValidationContext& context) const;

private:
    std::unique_ptr<PluginUnderTest> treated;
    std::unique_ptr<PluginUnderTest> untouched;
    Render treatedRender;
    Render untouchedRender;
    size_t frames = 0;
    bool started = false;
};

// Sets each parameter named to its value, as a host does: through the
// controller, and to the processing with the set-up or the next block.
void ApplySettings(HostedPlugin& plugin, const Settings& settings);
