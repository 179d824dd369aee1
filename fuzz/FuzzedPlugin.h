#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/iplug/IByteChunk.h"
#include "plugin/CreatePluginInstance.h"

// The plug-in instance a fuzz target feeds: made and initialised once, as a
// host has it, and kept for the whole run.
inline Vellumbra& FuzzedPlugin()
{
    static const std::unique_ptr<Vellumbra> plugin = [] {
        auto instance = CreatePluginInstance(iplug::InstanceInfo());
        instance->Initialise("libFuzzer");
        return instance;
    }();
    return *plugin;
}

// The state the plug-in writes, as bytes.
inline std::string SavedState(Vellumbra& plugin)
{
    iplug::IByteChunk chunk;
    plugin.WriteStateChunk(chunk);
    return std::string(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size()));
}

// Hands bytes to the plug-in's state reader, as a host hands back a stored
// state; whether it took them. A state it refuses must change nothing: the
// run ends when the state saved after differs from the one before.
inline bool ReadState(Vellumbra& plugin, const uint8_t* data, size_t size)
{
    iplug::IByteChunk input;
    input.PutBytes(data, static_cast<int>(size));
    const std::string before = SavedState(plugin);
    plugin.TakeStateReadFailure();
    const bool taken = plugin.ReadStateChunk(input, 0) >= 0 && !plugin.TakeStateReadFailure();
    if (!taken && SavedState(plugin) != before)
        std::abort();
    return taken;
}
