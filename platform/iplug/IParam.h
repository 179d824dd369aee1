#pragma once

#include <atomic>
#include <span>
#include <string>
#include <vector>

namespace iplug {

// One automatable parameter: its definition (fixed after declaration) and its
// current plain value. The value is a single atomic double so the host's main
// thread and the audio thread can read and write it without a lock; a reader
// sees the old or the new value, never a mixture.
class IParam
{
public:
    // The value type, as the editor's parameter description names it
    // ("bool", "int", "enum", "float" for 1 to 4).
    enum EParamType
    {
        kTypeNone = 0,
        kTypeBool = 1,
        kTypeInt = 2,
        kTypeEnum = 3,
        kTypeDouble = 4,
    };

    enum EFlags
    {
        kFlagsNone = 0,
        kFlagCannotAutomate = 1,
        // Added by the framework to booleans and enumerations: values snap to
        // whole multiples of the step.
        kFlagStepped = 2,
    };

    // How a normalised value 0..1 maps onto the range; also the editor's
    // display type (0 linear, 1 exponential).
    enum EShape
    {
        kShapeLinear = 0,
        kShapeExponential = 1,
    };

    IParam() = default;
    IParam(const IParam&) = delete;
    IParam& operator=(const IParam&) = delete;

    // Declarations. Each sets the parameter to its default through the
    // setting rule.
    void InitBool(const char* name, bool defaultValue, int flags = kFlagsNone, const char* group = "",
                  const char* offText = "off", const char* onText = "on");
    void InitEnum(const char* name, int defaultValue, std::span<const char* const> texts,
                  int flags = kFlagsNone, const char* group = "");
    // Continuous gain in decibels, linear shape, label "dB".
    void InitGain(const char* name, double defaultValue, double min, double max, double step,
                  int flags = kFlagsNone, const char* group = "");
    // Continuous frequency in hertz, exponential shape, label "Hz".
    void InitFrequency(const char* name, double defaultValue, double min, double max, double step,
                       int flags = kFlagsNone, const char* group = "");

    // Plain value: one atomic load.
    double Value() const { return value.load(); }
    // Setting rule: stepped parameters move to the nearest multiple of the
    // step (halves away from zero), then the value is clamped to the range
    // and stored with an atomic exchange.
    void Set(double plain);
    // Normalised values this close are one value: the resolution of a
    // single-precision host value.
    static constexpr double kSameNormalized = 1.0 / (1 << 24);

    // The shape's plain value for n, then the setting rule; nothing when n is
    // the parameter's normalised value already. n outside 0..1 is caught by
    // the clamp.
    void SetNormalized(double normalized);
    // The stored value stepped and clamped again, mapped by the shape and
    // clamped to 0..1 (what hosts and the page receive).
    double GetNormalized() const;
    // Normalised form of any plain value, by the same rule.
    double ToNormalized(double plain) const;
    // The shape's plain value for a normalised value (not stepped or clamped).
    double FromNormalized(double normalized) const;
    // Steps 1 and 2 of the setting rule without storing.
    double Constrain(double plain) const;

    const std::string& GetName() const { return name; }
    const std::string& GetLabel() const { return label; }
    const std::string& GetGroup() const { return group; }
    EParamType Type() const { return type; }
    int GetDisplayType() const { return shape; }
    int GetFlags() const { return flags; }
    bool GetStepped() const { return (flags & kFlagStepped) != 0; }
    bool GetCanAutomate() const { return (flags & kFlagCannotAutomate) == 0; }
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetStep() const { return step; }
    double GetDefault() const { return defaultValue; }
    double GetDefaultNormalized() const { return ToNormalized(defaultValue); }
    // The smallest d in 0..5 for which step x 10^d is whole, 6 if none.
    int GetDecimals() const { return decimals; }

    int NDisplayTexts() const { return static_cast<int>(displayTexts.size()); }
    // The value text of a list value, or null when the value has none.
    const char* GetDisplayTextAtIndex(int index) const;
    // Text a host shows for a plain value: the value text for switches and
    // lists, otherwise the number with the parameter's decimals (always with
    // a point, whatever the process locale).
    std::string GetDisplayText(double plain) const;

private:
    void Init(EParamType valueType, const char* paramName, double defaultPlain, double minValue,
              double maxValue, double stepValue, const char* unitLabel, int flagWord,
              const char* groupName, EShape valueShape);

    std::string name;
    std::string label;
    std::string group;
    EParamType type = kTypeNone;
    EShape shape = kShapeLinear;
    int flags = kFlagsNone;
    double min = 0.0;
    double max = 1.0;
    double step = 1.0;
    double defaultValue = 0.0;
    int decimals = 0;
    // Exponential shape: ln(min) and ln(max / min), kept from declaration.
    double logMin = 0.0;
    double logRange = 0.0;
    std::vector<std::string> displayTexts;
    std::atomic<double> value{0.0};
};

} // namespace iplug
