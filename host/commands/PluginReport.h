#pragma once

#include <ostream>

#include "host/hosting/HostedPlugin.h"

// Prints the plug-in's identity and its parameter table the way a host shows
// them: names, units, decimals, current and default values as the plug-in
// writes them, ranges, steps, flags and the texts of stepped parameters.
void PrintPluginReport(const HostedPlugin& plugin, std::ostream& out);
