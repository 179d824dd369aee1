/*
 * Defines one parameter's range, shape and step, converts between plain and normalised values, and
 * formats its value text. Each typed initialiser fills the display texts and then calls Init. Init
 * works out the decimals from the step, forces stepping on bools and enums, keeps the logarithms
 * an exponential shape needs, and stores the default through Set. Set, ToNormalized and
 * GetDisplayText all go through Constrain, so stepping and clamping work the same way whether a
 * value is stored, mapped for a host or looked up as a list text. SetNormalized first compares
 * with the current normalised value, so a host echoing a value back leaves the plain value as it
 * was.
 */
#include "platform/iplug/IParam.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace iplug {
namespace {

// Exponential shapes need a positive minimum; anything at or below zero is
// taken as this.
constexpr double kSmallestExponentialMin = 1e-8;

// Multiplies the step by ten until it is whole. For example, step 0.25 becomes 2.5 and then 25,
// giving 2 decimals. Step 1 or 0 gives 0 at once, and a step such as 1e-7 is still not whole after
// five multiplications, so it gets 6.
int DecimalsForStep(double step)
{
    double scaled = step;
    for (int d = 0; d <= 5; ++d)
    {
        // The tolerance grows with the number's size, so rounding residue from the repeated
        // multiplication still counts as whole.
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled)))
            return d;
        scaled *= 10.0;
    }
    return 6;
}

} // namespace

void IParam::Init(EParamType valueType, const char* paramName, double defaultPlain, double minValue,
                  double maxValue, double stepValue, const char* unitLabel, int flagWord,
                  const char* groupName, EShape valueShape)
{
    type = valueType;
    name = paramName;
    label = unitLabel;
    group = groupName;
    flags = flagWord;
    // Bools and enums snap to the step whatever flags the caller passed; other types snap only if
    // the caller sets kFlagStepped.
    if (type == kTypeBool || type == kTypeEnum)
        flags |= kFlagStepped;
    min = minValue;
    max = maxValue;
    step = stepValue;
    defaultValue = defaultPlain;
    decimals = DecimalsForStep(step);
    shape = valueShape;
    if (shape == kShapeExponential)
    {
        // The logarithm needs a positive minimum, so for min at or below zero the mapping starts
        // at 1e-8, while Constrain still clamps to min. Example: min 20, max 20000 gives logRange
        // = ln 1000 ≈ 6.91, so normalised 0.5 maps to 20·√1000 ≈ 632.
        const double positiveMin = min > 0.0 ? min : kSmallestExponentialMin;
        logMin = std::log(positiveMin);
        logRange = std::log(max / positiveMin);
    }
    // A default off the step or outside the range is stored stepped and clamped, while
    // defaultValue keeps the number as given.
    Set(defaultValue);
}

void IParam::InitBool(const char* paramName, bool defaultOn, int flagWord, const char* groupName,
                      const char* offText, const char* onText)
{
    displayTexts = {offText, onText};
    Init(kTypeBool, paramName, defaultOn ? 1.0 : 0.0, 0.0, 1.0, 1.0, "", flagWord, groupName,
         kShapeLinear);
}

void IParam::InitEnum(const char* paramName, int defaultIndex, std::span<const char* const> texts,
                      int flagWord, const char* groupName)
{
    displayTexts.assign(texts.begin(), texts.end());
    // Each plain value is a list index: three texts give the range 0..2 with step 1, which is
    // normalised 0, 0.5 and 1.
    Init(kTypeEnum, paramName, defaultIndex, 0.0, static_cast<double>(texts.size()) - 1.0, 1.0, "",
         flagWord, groupName, kShapeLinear);
}

void IParam::InitGain(const char* paramName, double defaultPlain, double minValue, double maxValue,
                      double stepValue, int flagWord, const char* groupName)
{
    displayTexts.clear();
    Init(kTypeDouble, paramName, defaultPlain, minValue, maxValue, stepValue, "dB", flagWord,
         groupName, kShapeLinear);
}

void IParam::InitFrequency(const char* paramName, double defaultPlain, double minValue, double maxValue,
                           double stepValue, int flagWord, const char* groupName)
{
    displayTexts.clear();
    Init(kTypeDouble, paramName, defaultPlain, minValue, maxValue, stepValue, "Hz", flagWord,
         groupName, kShapeExponential);
}

double IParam::Constrain(double plain) const
{
    if (GetStepped())
        plain = step * std::round(plain / step); // std::round takes halves away from zero
    return std::min(max, std::max(min, plain));
}

void IParam::Set(double plain)
{
    value.exchange(Constrain(plain));
}

double IParam::FromNormalized(double normalized) const
{
    if (shape == kShapeExponential)
        return std::exp(normalized * logRange + logMin);
    return min + normalized * (max - min);
}

void IParam::SetNormalized(double normalized)
{
    // The value the parameter has, sent back (by a host, in single
    // precision at worst), keeps its plain value: the shape's round trip can
    // land beside it, and a value sent again must change nothing.
    if (std::fabs(normalized - GetNormalized()) <= kSameNormalized)
        return;
    Set(FromNormalized(normalized));
}

double IParam::ToNormalized(double plain) const
{
    const double v = Constrain(plain);
    // An exponential value is placed by its logarithm, so equal ratios take equal normalised
    // distances.
    const double n = shape == kShapeExponential ? (std::log(v) - logMin) / logRange
                                                : (v - min) / (max - min);
    return std::clamp(n, 0.0, 1.0);
}

double IParam::GetNormalized() const
{
    return ToNormalized(Value());
}

const char* IParam::GetDisplayTextAtIndex(int index) const
{
    if (index < 0 || index >= NDisplayTexts())
        return nullptr;
    return displayTexts[static_cast<size_t>(index)].c_str();
}

std::string IParam::GetDisplayText(double plain) const
{
    // The constrained value is truncated to an index. Only a parameter with display texts finds
    // one, so a number without texts falls through to formatting. For example, a bool at 0.7
    // constrains to 1 and shows its on text.
    if (const char* text = GetDisplayTextAtIndex(static_cast<int>(Constrain(plain))))
        return text;

    char buffer[400]; // room for the largest double in fixed notation
    // Formats the plain value as passed, not the constrained one, with the step's decimals: step
    // 0.01 and 3.14159 give "3.14".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, plain, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A small negative such as -0.001 at two decimals prints only '-', '0' and '.', so it drops
    // the sign.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-')
        text.erase(0, 1); // a value that rounds to zero shows no sign
    return text;
}

} // namespace iplug
