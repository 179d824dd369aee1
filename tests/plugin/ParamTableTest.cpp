/*
 * Checks that DeclareParam, applied to each kParamTable entry, yields the IParam settings hosts
 * see: names, kinds, ranges, steps, labels, flags and display texts. It also checks how setting by
 * plain or normalized value rounds and clamps, and what the normalized defaults are. Declared
 * builds a plain parameter array without any plug-in instance, and each test makes its own. A last
 * test checks how PluginIdentity packs its IDs and vendor version.
 */
#include "plugin/ParamTable.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "plugin/PluginIdentity.h"

namespace {

using iplug::IParam;

// Each Declared starts every parameter at its default, so edits made in one test or row never
// reach another.
struct Declared
{
    IParam params[kNumParams];
    Declared()
    {
        for (int i = 0; i < kNumParams; ++i)
            DeclareParam(params[i], kParamTable[static_cast<size_t>(i)]);
    }
};

// Every parameter must sit at its default right after declaration, belong to no group and be
// automatable.
TEST(ParamTable, NamesKindsRangesAndTextsAsHostsSeeThem)
{
    const struct
    {
        ParamIndex index;
        const char* name;
        IParam::EParamType type;
        double min, max, defaultValue, step;
        const char* label;
        int displayType;
        int decimals;
        int flags; // stepped flag included
        std::vector<std::string> texts;
    } rows[] = {
        {kMixerEnabled, "Mixer Enabled", IParam::kTypeBool, 0, 1, 1, 1, "", 0, 0, 2, {"off", "on"}},
        {kTapeEnabled, "Tape Enabled", IParam::kTypeBool, 0, 1, 1, 1, "", 0, 0, 2, {"off", "on"}},
        {kMixerHiss, "Mixer Hiss", IParam::kTypeBool, 0, 1, 1, 1, "", 0, 0, 2, {"off", "on"}},
        {kTapeHiss, "Tape Hiss", IParam::kTypeBool, 0, 1, 1, 1, "", 0, 0, 2, {"off", "on"}},
        {kInputGain, "Input Gain", IParam::kTypeDouble, -30, 30, 0, 0.1, "dB", 0, 1, 0, {}},
        {kHighShelfGain, "High Shelf Gain", IParam::kTypeDouble, -15, 15, 0, 0.1, "dB", 0, 1, 0, {}},
        {kPeakGain, "Peak Gain", IParam::kTypeDouble, -15, 15, 0, 0.1, "dB", 0, 1, 0, {}},
        {kPeakFrequency, "Peak Frequency", IParam::kTypeDouble, 250, 5000, 1000, 1, "Hz", 1, 0, 0, {}},
        {kLowShelfGain, "Low Shelf Gain", IParam::kTypeDouble, -15, 15, 0, 0.1, "dB", 0, 1, 0, {}},
        {kTapeSpeed, "Tape Speed", IParam::kTypeEnum, 0, 1, 0, 1, "", 0, 0, 2, {"Low speed", "HighSpeed"}},
        {kTapeType, "Tape Type", IParam::kTypeEnum, 0, 2, 0, 1, "", 0, 0, 2,
         {"Type I (Normal)", "Type II (Chrome)", "Type IV (Metal)"}},
        {kOutputGain, "Output Gain", IParam::kTypeDouble, -30, 30, 0, 0.1, "dB", 0, 1, 16, {}},
        {kOversampling, "Oversampling", IParam::kTypeEnum, 0, 3, 3, 1, "", 0, 0, 2, {"None", "2X", "4X", "Auto"}},
        {kGainCompensation, "Gain Compensation", IParam::kTypeBool, 0, 1, 1, 1, "", 0, 0, 2, {"off", "on"}},
        {kRouting, "Routing", IParam::kTypeEnum, 0, 1, 0, 1, "", 0, 0, 2, {"EQ > Tape", "Tape > EQ"}},
        {kLink, "Link", IParam::kTypeBool, 0, 1, 0, 1, "", 0, 0, 2, {"off", "on"}},
    };
    Declared d;
    for (const auto& row : rows)
    {
        const IParam& p = d.params[row.index];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.GetName(), row.name);
        EXPECT_EQ(p.Type(), row.type);
        EXPECT_EQ(p.GetMin(), row.min);
        EXPECT_EQ(p.GetMax(), row.max);
        EXPECT_EQ(p.GetDefault(), row.defaultValue);
        EXPECT_EQ(p.Value(), row.defaultValue);
        EXPECT_EQ(p.GetStep(), row.step);
        EXPECT_EQ(p.GetLabel(), row.label);
        EXPECT_EQ(p.GetGroup(), "");
        EXPECT_EQ(p.GetDisplayType(), row.displayType);
        EXPECT_EQ(p.GetDecimals(), row.decimals);
        EXPECT_EQ(p.GetFlags(), row.flags);
        EXPECT_TRUE(p.GetCanAutomate());
        // This is an ASSERT, so a wrong text count ends the test before the text loop indexes past
        // the expected list.
        ASSERT_EQ(p.NDisplayTexts(), static_cast<int>(row.texts.size()));
        for (size_t i = 0; i < row.texts.size(); ++i)
            EXPECT_EQ(p.GetDisplayTextAtIndex(static_cast<int>(i)), row.texts[i]);
    }
}

TEST(ParamTable, SettingRuleEdgeCases)
{
    // Peak Frequency maps normalized values logarithmically over 250..5000 Hz, a ratio of 20, so
    // 0.5 gives 250 × √20 ≈ 1118 Hz.
    const double peakMid = 250 * std::sqrt(20.0);
    const struct
    {
        const char* what;
        ParamIndex index;
        bool fromNormalized;
        double input;
        double expected;
    } rows[] = {
        {"oversampling 0.5 -> 4X (1.5 halfway, away from zero)", kOversampling, true, 0.5, 2},
        {"oversampling 0.49 -> 2X", kOversampling, true, 0.49, 1},
        {"oversampling 0.16 -> None", kOversampling, true, 0.16, 0},
        {"oversampling 0.17 -> 2X", kOversampling, true, 0.17, 1},
        {"boolean 0.5 -> on", kMixerEnabled, true, 0.5, 1},
        {"boolean 0.49 -> off", kLink, true, 0.49, 0},
        {"input gain keeps 12.34", kInputGain, false, 12.34, 12.34},
        {"input gain -45 -> -30", kInputGain, false, -45, -30},
        {"peak frequency n 0 -> 250", kPeakFrequency, true, 0.0, 250},
        {"peak frequency n 0.5", kPeakFrequency, true, 0.5, peakMid},
        {"peak frequency 6000 -> 5000", kPeakFrequency, false, 6000, 5000},
        {"tape type 2.6 -> 2", kTapeType, false, 2.6, 2},
    };
    // Oversampling spans 0..3 in steps of 1: 0.5 × 3 = 1.5 rounds away from zero to 2, 0.49 gives
    // 1.47 → 1, 0.16 gives 0.48 → 0 and 0.17 gives 0.51 → 1. Tape Type 2.6 ends at its maximum, 2.
    for (const auto& row : rows)
    {
        Declared d;
        IParam& p = d.params[row.index];
        if (row.fromNormalized)
            p.SetNormalized(row.input);
        else
            p.Set(row.input);
        // The tolerance scales with the expected value, so the rows expecting 0 must match
        // exactly.
        EXPECT_NEAR(p.Value(), row.expected, 1e-12 * std::fabs(row.expected)) << row.what;
    }
}

TEST(ParamTable, NormalisedDefaults)
{
    Declared d;
    // The symmetric gain ranges put 0 dB at 0.5, and Auto (3 of 0..3) gives 1. Peak Frequency's
    // 1000 Hz is four times 250 Hz, so its normalized default is log 4 / log 20 ≈ 0.463.
    const double expected[kNumParams] = {
        1, 1, 1, 1, 0.5, 0.5, 0.5, std::log(4.0) / std::log(20.0), 0.5, 0, 0, 0.5, 1, 1, 0, 0,
    };
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_NEAR(d.params[i].GetDefaultNormalized(), expected[i], 1e-15) << kParamTable[i].name;
}

// Gains display with one decimal, so -3.26 reads "-3.3". Peak Frequency has none, and the enum and
// boolean parameters display their texts.
TEST(ParamTable, HostDisplayTexts)
{
    Declared d;
    EXPECT_EQ(d.params[kInputGain].GetDisplayText(-3.26), "-3.3");
    EXPECT_EQ(d.params[kInputGain].GetDisplayText(12.0), "12.0");
    EXPECT_EQ(d.params[kPeakFrequency].GetDisplayText(1000.0), "1000");
    EXPECT_EQ(d.params[kTapeSpeed].GetDisplayText(0), "Low speed");
    EXPECT_EQ(d.params[kTapeSpeed].GetDisplayText(1), "HighSpeed");
    EXPECT_EQ(d.params[kMixerHiss].GetDisplayText(1), "on");
}

TEST(PluginIdentityRecord, PackedIdsAndVersion)
{
    EXPECT_EQ(PluginIdentity.uniqueId, 0x7930774E);
    EXPECT_EQ(PluginIdentity.mfrId, 0x5A766C72);
    // The vendor version is packed into bit fields: one from bit 16 upward, then a byte at bits
    // 8..15, then the lowest byte.
    EXPECT_EQ(PluginIdentity.vendorVersion >> 16, 1);
    EXPECT_EQ((PluginIdentity.vendorVersion >> 8) & 0xFF, 0);
    EXPECT_EQ(PluginIdentity.vendorVersion & 0xFF, 1);
    EXPECT_EQ(PluginIdentity.nParams, 16);
    // Only the length and the two space positions are checked, so the content of the date text is
    // not pinned down.
    const std::string date = BuildDateText();
    ASSERT_EQ(date.size(), 11u); // "Jul 19 2023"
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
}

} // namespace
