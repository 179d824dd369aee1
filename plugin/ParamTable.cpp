/*
 * Declares the plug-in's parameters from one table, one row per ParamIndex value. Each row holds,
 * in order, the kind, name, minimum, maximum, default, step, flags and texts. DeclareParam picks
 * the framework's initialiser by the row's kind.
 */
#include "plugin/ParamTable.h"

namespace {

// The texts are in value order, so value 0 shows the first text; an enumeration's maximum is its
// text count minus one.
constexpr const char* kTapeSpeedTexts[] = {"Low speed", "HighSpeed"};
constexpr const char* kTapeTypeTexts[] = {"Type I (Normal)", "Type II (Chrome)", "Type IV (Metal)"};
constexpr const char* kOversamplingTexts[] = {"None", "2X", "4X", "Auto"};
constexpr const char* kRoutingTexts[] = {"EQ > Tape", "Tape > EQ"};

// Output Gain has always been declared with this flag word; nothing here
// depends on it, but hosts may have stored it.
constexpr int kOutputGainFlags = 16;

} // namespace

// Rows are looked up by ParamIndex position, so their order must follow the enum; for example, the
// Oversampling row's default of 3 is the value kOversamplingAuto names.
const std::array<ParamDefinition, kNumParams> kParamTable = {{
    {ParamKind::kBoolean, "Mixer Enabled", 0, 1, 1, 1, 0, {}},
    {ParamKind::kBoolean, "Tape Enabled", 0, 1, 1, 1, 0, {}},
    {ParamKind::kBoolean, "Mixer Hiss", 0, 1, 1, 1, 0, {}},
    {ParamKind::kBoolean, "Tape Hiss", 0, 1, 1, 1, 0, {}},
    {ParamKind::kGain, "Input Gain", -30, 30, 0, 0.1, 0, {}},
    {ParamKind::kGain, "High Shelf Gain", -15, 15, 0, 0.1, 0, {}},
    {ParamKind::kGain, "Peak Gain", -15, 15, 0, 0.1, 0, {}},
    {ParamKind::kFrequency, "Peak Frequency", 250, 5000, 1000, 1, 0, {}},
    {ParamKind::kGain, "Low Shelf Gain", -15, 15, 0, 0.1, 0, {}},
    {ParamKind::kEnumeration, "Tape Speed", 0, 1, 0, 1, 0, kTapeSpeedTexts},
    {ParamKind::kEnumeration, "Tape Type", 0, 2, 0, 1, 0, kTapeTypeTexts},
    {ParamKind::kGain, "Output Gain", -30, 30, 0, 0.1, kOutputGainFlags, {}},
    {ParamKind::kEnumeration, "Oversampling", 0, 3, 3, 1, 0, kOversamplingTexts},
    {ParamKind::kBoolean, "Gain Compensation", 0, 1, 1, 1, 0, {}},
    {ParamKind::kEnumeration, "Routing", 0, 1, 0, 1, 0, kRoutingTexts},
    {ParamKind::kBoolean, "Link", 0, 1, 0, 1, 0, {}},
}};

void DeclareParam(iplug::IParam& param, const ParamDefinition& d)
{
    // Booleans and enumerations pass no range or step. A boolean's default is on when it is not 0,
    // and an enumeration's default is cut to an integer text index.
    switch (d.kind)
    {
    case ParamKind::kBoolean:
        param.InitBool(d.name, d.defaultValue != 0.0, d.flags);
        break;
    case ParamKind::kEnumeration:
        param.InitEnum(d.name, static_cast<int>(d.defaultValue), d.texts, d.flags);
        break;
    case ParamKind::kGain:
        param.InitGain(d.name, d.defaultValue, d.min, d.max, d.step, d.flags);
        break;
    case ParamKind::kFrequency:
        param.InitFrequency(d.name, d.defaultValue, d.min, d.max, d.step, d.flags);
        break;
    }
}
