#pragma once

#include "plugin/PluginIdentity.h"

// What this deliverable's effect record publishes: the plug-in's identity,
// which the framework's VST2 layer copies into the record, with at least one
// program however many preset slots the identity asks for.
struct Vst2Identity
{
    static constexpr const iplug::Config& kIdentity = PluginIdentity;
    static constexpr int kMinPrograms = 1;
};
