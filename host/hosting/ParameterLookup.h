#pragma once

#include <string>

#include "host/hosting/HostedPlugin.h"

// Finds parameters by name and turns the user's value texts into normalised
// values, with messages that say what would have been accepted. A name or
// value it does not take is the user's mistake: UsageError.
class ParameterLookup
{
public:
    explicit ParameterLookup(const HostedPlugin& plugin) : plugin(plugin) {}

    // Exact name first, then ignoring case, spaces around it aside. Throws
    // UsageError listing the names.
    const ParameterDescription& Find(const std::string& name) const;

    // A value text of the parameter (ignoring case), or a number in its unit,
    // optionally followed by the unit. Numbers outside the range, and numbers
    // between the steps of a stepped parameter, are refused with UsageError.
    double NormalizedFromText(const ParameterDescription& parameter, const std::string& text) const;

private:
    const HostedPlugin& plugin;
};
