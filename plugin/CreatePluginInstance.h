#pragma once

#include <memory>

#include "platform/iplug/InstanceInfo.h"
#include "plugin/Vellumbra.h"

// The one way every format makes an instance. Whole constructions are
// serialised by a process-wide lock, so instances created on several threads
// at once are built one after the other (each takes its twelve values of
// rand() in one run).
std::unique_ptr<Vellumbra> CreatePluginInstance(const iplug::InstanceInfo& info);
