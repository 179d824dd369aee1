/*
 * Tests parameter declarations: stepping and clamping of set values, the linear mapping of gain
 * and the logarithmic mapping of frequency to normalised values, and round trips of values sent
 * back by a host. It also covers the decimals derived from the step and display texts that ignore
 * the locale. Each case declares a fresh IParam through one of the Declare functions.
 */
#include "platform/iplug/IParam.h"

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using iplug::IParam;

// Four texts for a list whose values run from 0 to 3.
constexpr const char* kFourTexts[] = {"a", "b", "c", "d"};

// fromNormalized chooses between SetNormalized and Set for input.
struct SettingCase
{
    const char* what;
    void (*declare)(IParam&);
    bool fromNormalized;
    double input;
    double expected;
};

void DeclareGain(IParam& p) { p.InitGain("Gain", 0, -30, 30, 0.1); }
void DeclareFrequency(IParam& p) { p.InitFrequency("Freq", 1000, 250, 5000, 1); }
void DeclareSwitch(IParam& p) { p.InitBool("Switch", true); }
void DeclareList(IParam& p) { p.InitEnum("List", 3, kFourTexts); }

TEST(IParamSetting, StepsClampsAndMapsShapes)
{
    // The list maps n to 3n and rounds half away from zero: 0.5 gives 1.5, so 2; 0.49 gives 1.47,
    // so 1; 0.16 gives 0.48, so 0; and 0.17 gives 0.51, so 1. Gain maps 0.25 to -30 + 60 × 0.25 =
    // -15, and frequency 0.5 to 250 × √(5000/250).
    const SettingCase cases[] = {
        {"list: 1.5 lies halfway, away from zero", DeclareList, true, 0.5, 2},
        {"list below the half", DeclareList, true, 0.49, 1},
        {"list near zero", DeclareList, true, 0.16, 0},
        {"list just above a sixth", DeclareList, true, 0.17, 1},
        {"list above range", DeclareList, false, 3.6, 3},
        {"list below range", DeclareList, false, -0.7, 0},
        {"switch halfway", DeclareSwitch, true, 0.5, 1},
        {"switch below half", DeclareSwitch, true, 0.49, 0},
        {"gain not quantised", DeclareGain, false, 12.34, 12.34},
        {"gain clamped low", DeclareGain, false, -45, -30},
        {"gain from normalised beyond 1", DeclareGain, true, 1.2, 30},
        {"gain from normalised", DeclareGain, true, 0.25, -15},
        {"frequency from 0", DeclareFrequency, true, 0.0, 250},
        {"frequency from 1", DeclareFrequency, true, 1.0, 5000},
        {"frequency from 0.5", DeclareFrequency, true, 0.5, 250 * std::sqrt(20.0)},
        {"frequency clamped high", DeclareFrequency, false, 6000, 5000},
    };
    for (const SettingCase& c : cases)
    {
        IParam p;
        c.declare(p);
        if (c.fromNormalized)
            p.SetNormalized(c.input);
        else
            p.Set(c.input);
        // The tolerance is relative, so an expected value of 0 must be met exactly.
        EXPECT_NEAR(p.Value(), c.expected, 1e-9 * std::fabs(c.expected)) << c.what;
        EXPECT_GE(p.Value(), p.GetMin()) << c.what;
        EXPECT_LE(p.Value(), p.GetMax()) << c.what;
    }
}

TEST(IParamSetting, NormalisedValuesFollowTheShape)
{
    IParam frequency;
    DeclareFrequency(frequency);
    // 1000 Hz lies log(1000/250)/log(5000/250) = log 4 / log 20 along the logarithmic range.
    EXPECT_NEAR(frequency.GetNormalized(), std::log(4.0) / std::log(20.0), 1e-15);
    EXPECT_NEAR(frequency.ToNormalized(250 * std::sqrt(20.0)), 0.5, 1e-15);
    // Values above the range normalise to exactly 1.
    EXPECT_EQ(frequency.ToNormalized(100000), 1.0);

    IParam gain;
    DeclareGain(gain);
    // A gain default of 0 sits halfway through -30 to 30; the list default of 3 is its maximum,
    // which normalises to 1.
    EXPECT_EQ(gain.GetDefaultNormalized(), 0.5);
    EXPECT_EQ(gain.ToNormalized(-99), 0.0);

    IParam list;
    DeclareList(list);
    EXPECT_EQ(list.GetDefaultNormalized(), 1.0);
    // The stored value is stepped again before it is normalised.
    EXPECT_DOUBLE_EQ(list.ToNormalized(0.6), 1.0 / 3.0);
}

// Hosts send back the values they were given, some in single precision: the
// shape's round trip must not move the plain value (1000 Hz read back as
// 999.999... would reach a band as 999 Hz).
TEST(IParamSetting, TheCurrentValueSentBackChangesNothing)
{
    IParam frequency, gain;
    DeclareFrequency(frequency);
    DeclareGain(gain);
    for (const double hz : {1000.0, 333.0, 4999.0})
    {
        SCOPED_TRACE(hz);
        frequency.Set(hz);
        frequency.SetNormalized(frequency.GetNormalized());
        EXPECT_EQ(frequency.Value(), hz);
        // A normalised value rounded to float must still step back to the same frequency.
        frequency.SetNormalized(static_cast<float>(frequency.GetNormalized()));
        EXPECT_EQ(frequency.Value(), hz);
    }
    gain.Set(4.5);
    gain.SetNormalized(static_cast<float>(gain.GetNormalized()));
    EXPECT_EQ(gain.Value(), 4.5);
    // A real change, however small for a host, still moves it.
    gain.SetNormalized(gain.GetNormalized() + 1e-6);
    EXPECT_NE(gain.Value(), 4.5);
}

// Each Init function fixes the type, label, decimals and display type; gain and frequency get
// different display types.
TEST(IParamDefinition, KindsFixTypeShapeLabelAndDecimals)
{
    IParam gain, frequency, onOff, list;
    DeclareGain(gain);
    DeclareFrequency(frequency);
    DeclareSwitch(onOff);
    DeclareList(list);

    EXPECT_EQ(gain.Type(), IParam::kTypeDouble);
    EXPECT_EQ(gain.GetLabel(), "dB");
    EXPECT_EQ(gain.GetDecimals(), 1);
    EXPECT_EQ(gain.GetDisplayType(), 0);
    EXPECT_FALSE(gain.GetStepped());

    EXPECT_EQ(frequency.GetLabel(), "Hz");
    EXPECT_EQ(frequency.GetDecimals(), 0);
    EXPECT_EQ(frequency.GetDisplayType(), 1);

    EXPECT_EQ(onOff.Type(), IParam::kTypeBool);
    EXPECT_TRUE(onOff.GetStepped());
    EXPECT_EQ(onOff.GetLabel(), "");
    EXPECT_EQ(list.Type(), IParam::kTypeEnum);
    EXPECT_EQ(list.GetMax(), 3.0);
    EXPECT_TRUE(list.GetStepped());
    EXPECT_TRUE(list.GetCanAutomate());
}

TEST(IParamDefinition, DecimalsComeFromTheStep)
{
    const struct
    {
        double step;
        int decimals;
    } cases[] = {{1, 0}, {0.1, 1}, {0.25, 2}, {0.001, 3}, {0.00001, 5}, {1.0 / 3.0, 6}};
    for (const auto& c : cases)
    {
        IParam p;
        p.InitGain("g", 0, -1, 1, c.step);
        EXPECT_EQ(p.GetDecimals(), c.decimals) << c.step;
    }
}

TEST(IParamDisplay, TextsIgnoreTheProcessLocale)
{
    IParam gain, frequency, list;
    DeclareGain(gain);
    DeclareFrequency(frequency);
    DeclareList(list);

    // A null locale argument only queries the current locale; the string is copied because the
    // next setlocale call may overwrite it.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // A comma-decimal locale where the machine has one; the texts must not change.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    // Texts must keep a decimal point whatever the locale; -0.01 rounds to "0.0" without a minus
    // sign, and 2.4 steps to list entry 2, "c".
    EXPECT_EQ(gain.GetDisplayText(-12.34), "-12.3");
    EXPECT_EQ(gain.GetDisplayText(-0.01), "0.0");
    EXPECT_EQ(frequency.GetDisplayText(1234.6), "1235");
    EXPECT_EQ(list.GetDisplayText(2), "c");
    EXPECT_EQ(list.GetDisplayText(2.4), "c");

    // Restores the saved locale so later tests run under it.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
