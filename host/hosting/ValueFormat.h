#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/hosting/HostedPlugin.h"

// The shortest text of a number that reads back the same ("5000", "0.1",
// "1000000"), in digits unless they would run past 31 characters.
std::string FormatNumber(double value);

// The whole text as a finite number, with a point whatever the locale and
// an optional leading plus sign.
bool ParseNumber(std::string_view text, double& value);

// The normalised value of step `index` of a stepped parameter.
double StepNormalized(const ParameterDescription& parameter, int index);

// The value texts of a stepped parameter, one per step; empty for a
// continuous one.
std::vector<std::string> StepTexts(const HostedPlugin& plugin, const ParameterDescription& parameter);

// Decimals the plug-in shows for the parameter, read from its default's text.
int DecimalsShown(const HostedPlugin& plugin, const ParameterDescription& parameter);
