/*
 * A test plug-in that declares its parameters from kParamTable at construction and hands both
 * state hooks to the shared state-document functions. Each parameter-change and editor-update
 * callback is appended to hooks in call order, so a test can check the exact sequence the
 * framework produced; Values snapshots the current parameter values.
 */
#pragma once

#include <vector>

#include "platform/iplug/Plugin.h"
#include "plugin/ParamTable.h"
#include "plugin/PluginIdentity.h"
#include "plugin/StateChunk.h"

// The plug-in's identity and sixteen parameters with the state hooks, and a
// record of every parameter and editor hook the framework runs.
class StateChunkTestPlugin final : public iplug::Plugin
{
public:
    // One logged callback; the defaulted equality lets a test compare a whole expected sequence
    // with ==.
    struct Hook
    {
        bool editor;
        int index;
        iplug::ParamChangeSource source;
        bool operator==(const Hook&) const = default;
    };

    StateChunkTestPlugin() : Plugin(iplug::InstanceInfo(), PluginIdentity)
    {
        for (int i = 0; i < kNumParams; ++i)
            DeclareParam(*GetParam(i), kParamTable[static_cast<size_t>(i)]);
    }

    void ProcessBlock(double**, double**, int) override {}
    void OnParamChange(int paramIdx, iplug::ParamChangeSource source, int) override
    {
        hooks.push_back({false, paramIdx, source});
    }
    void UpdateEditorForParam(int paramIdx, iplug::ParamChangeSource source) override
    {
        hooks.push_back({true, paramIdx, source});
    }
    bool WriteStateChunk(iplug::IByteChunk& chunk) override { return WriteStateDocument(*this, chunk); }
    int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos) override
    {
        return ReadStateDocument(*this, chunk, startPos);
    }

    // Reads in index order, so element i holds parameter i's current value.
    std::vector<double> Values() const
    {
        std::vector<double> values;
        for (int i = 0; i < NParams(); ++i)
            values.push_back(GetParam(i)->Value());
        return values;
    }

    // Grows with every callback and is never cleared here, so a caller clears it to isolate one
    // step's calls.
    std::vector<Hook> hooks;
};
