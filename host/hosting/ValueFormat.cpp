/*
 * Turns numbers into text and back independent of locale, and reads a parameter's stepped
 * normalised values, its step texts and its shown decimals through the plug-in's ValueText.
 */
#include "host/hosting/ValueFormat.h"

#include <charconv>
#include <cmath>

std::string FormatNumber(double value)
{
    // In digits wherever they fit: a rate reads "1000000", not "1e+06".
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // Fixed notation fails with value_too_large past 31 characters; the shortest general form then
    // applies, so 1e300 reads "1e+300".
    if (result.ec != std::errc())
        result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool ParseNumber(std::string_view text, double& value)
{
    // from_chars takes no plus sign; "+3" is written as often as "3".
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Empty text fails, as does text with anything after the number; "inf" and "nan" parse but are
    // refused as not finite.
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

double StepNormalized(const ParameterDescription& parameter, int index)
{
    // Example: stepCount 4, index 1 gives 0.25; a continuous parameter (stepCount 0) always gives
    // 0.
    return parameter.stepCount > 0 ? static_cast<double>(index) / parameter.stepCount : 0.0;
}

std::vector<std::string> StepTexts(const HostedPlugin& plugin, const ParameterDescription& parameter)
{
    std::vector<std::string> texts;
    // Step texts run from 0 to stepCount inclusive, so stepCount 2 asks for the texts of 0, 0.5
    // and 1.
    for (int step = 0; step <= parameter.stepCount && parameter.stepCount > 0; ++step)
    {
        texts.push_back(plugin.ValueText(parameter.id, StepNormalized(parameter, step)));
    }
    return texts;
}

int DecimalsShown(const HostedPlugin& plugin, const ParameterDescription& parameter)
{
    const std::string text = plugin.ValueText(parameter.id, parameter.defaultNormalized);
    const size_t point = text.find('.');
    if (point == std::string::npos)
        return 0;
    size_t digits = 0;
    // Only the digits straight after the point count, so "12.50 dB" gives 2 and "3. dB" gives 0.
    while (point + 1 + digits < text.size() && text[point + 1 + digits] >= '0' &&
           text[point + 1 + digits] <= '9')
    {
        ++digits;
    }
    return static_cast<int>(digits);
}
