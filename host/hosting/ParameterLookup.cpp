/*
 * Turns user text into parameters and normalized values. Find matches a title exactly first, then
 * ignoring case. NormalizedFromText tries the step texts, then a number, with or without the unit,
 * within the plain range. Either one throws UsageError listing what it would have accepted.
 */
#include "host/hosting/ParameterLookup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/common/HostError.h"
#include "host/hosting/ValueFormat.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // Lengths must match first; tolower on unsigned char compares letters regardless of case.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string Trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed, and all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The number in `text`, which may end in the unit; false if it is not one.
bool ParseNumberWithUnit(std::string text, const std::string& units, double& value)
{
    text = Trimmed(text);
    // The unit is stripped only when the text is longer than it. For example, "3 dB" with units
    // "db" becomes "3", while text made of the unit alone is left whole and fails to parse.
    if (!units.empty() && text.size() > units.size() &&
        SameIgnoringCase(text.substr(text.size() - units.size()), units))
        text = Trimmed(text.substr(0, text.size() - units.size()));
    return ParseNumber(text, value);
}

} // namespace

const ParameterDescription& ParameterLookup::Find(const std::string& given) const
{
    // Spaces around a name are the command line's, as around a value.
    const std::string name = Trimmed(given);
    const auto& parameters = plugin.Parameters();
    // Exact matching comes first, so when two titles differ only in case, each can still be found
    // exactly.
    auto found = std::find_if(parameters.begin(), parameters.end(),
                              [&](const ParameterDescription& p) { return p.title == name; });
    if (found == parameters.end())
    {
        found = std::find_if(parameters.begin(), parameters.end(),
                             [&](const ParameterDescription& p) { return SameIgnoringCase(p.title, name); });
    }
    if (found != parameters.end())
        return *found;
    std::string known;
    // Builds a quoted list such as "Gain", "Mix" for the error message.
    for (const auto& parameter : parameters)
        known += (known.empty() ? "\"" : ", \"") + parameter.title + "\"";
    throw UsageError("unknown parameter '" + name + "'; the parameters are " + known);
}

double ParameterLookup::NormalizedFromText(const ParameterDescription& parameter,
                                           const std::string& text) const
{
    const std::vector<std::string> texts = StepTexts(plugin, parameter);
    for (size_t step = 0; step < texts.size(); ++step)
    {
        // A step text that matches ignoring case wins over reading the text as a number.
        if (SameIgnoringCase(texts[step], Trimmed(text)))
            return StepNormalized(parameter, static_cast<int>(step));
    }

    double plain = 0.0;
    const double minimum = plugin.PlainValue(parameter.id, 0.0);
    const double maximum = plugin.PlainValue(parameter.id, 1.0);
    // A little room at the ends, which a shape may miss by a rounding error.
    const double slack = 1e-9 * std::max(std::fabs(minimum), std::fabs(maximum));
    const bool inRange = ParseNumberWithUnit(text, parameter.units, plain) &&
                         plain >= std::min(minimum, maximum) - slack &&
                         plain <= std::max(minimum, maximum) + slack;
    if (inRange && parameter.stepCount == 0)
        return std::clamp(plugin.Normalized(parameter.id, plain), 0.0, 1.0);
    if (inRange)
    {
        // A stepped value must land on a step. With a range of 0 to 10 and 4 steps, the step is
        // 2.5, so 5 gives index 2, while 6 gives 2.4 and is refused.
        const double step = (maximum - minimum) / parameter.stepCount;
        const double index = (plain - minimum) / step;
        if (std::fabs(index - std::round(index)) < 1e-9)
            return StepNormalized(parameter, static_cast<int>(std::round(index)));
    }

    std::string accepted;
    if (!texts.empty())
    {
        for (const auto& value : texts)
            accepted += (accepted.empty() ? "\"" : ", \"") + value + "\"";
        accepted = "one of " + accepted + " (or its number " + FormatNumber(minimum) + " to " +
                   FormatNumber(maximum) + ")";
    }
    else
    {
        // The ends as the plug-in shows them, with its decimals.
        accepted = "a number from " + plugin.ValueText(parameter.id, 0.0) + " to " +
                   plugin.ValueText(parameter.id, 1.0) +
                   (parameter.units.empty() ? "" : " " + parameter.units);
    }
    // Reached for text that is not a number, a number out of range, or one between steps.
    throw UsageError("'" + text + "' is not a value of \"" + parameter.title + "\"; it takes " + accepted);
}
