/*
 * Checks each cassette model in one parameterised suite. The magnitude of its impulse response,
 * taken by DFT at a set of frequencies and rates, must equal the product of the closed-form
 * magnitudes of the stages listed for it. Its hiss level must be zero before SetSampleRate and its
 * constant after. Noise followed by a tone just below half the rate must stay finite and bounded.
 * Each ModelCase carries function pointers instantiated from Processed and HissLevelAfterDesign
 * for its model type, so the same three tests run on all six models.
 */
#include "dsp/CassetteType1HighSpeed.h"
#include "dsp/CassetteType1LowSpeed.h"
#include "dsp/CassetteType2HighSpeed.h"
#include "dsp/CassetteType2LowSpeed.h"
#include "dsp/CassetteType4HighSpeed.h"
#include "dsp/CassetteType4LowSpeed.h"
#include "tests/dsp/TapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

using namespace tape_test;

namespace
{
// The four closed forms a stage is checked against; StageMagnitude picks one by this value.
enum class StageKind
{
    RbjHighPass,
    Peak,
    ButterLowPass,
    ButterHighPass,
};

struct StageCase
{
    StageKind kind;
    double hz;
    double gainDb; // peaks only
    // Q for the RBJ kinds; for the Butterworth kinds it is the order, cast to int.
    double qOrOrder;
};

// Stages reaching half the rate are expected just below it.
constexpr double kHighestNormalisedFrequency = 0.499;

// Clamps the corner to 0.499 of the rate before the closed form. For example, a 12000 Hz stage at
// 22050 Hz is checked at 11002.95 Hz, and a 5000 Hz stage at 8000 Hz at 3992 Hz.
double StageMagnitude(const StageCase& stage, double f, double fs)
{
    const double f0 = std::min(stage.hz, kHighestNormalisedFrequency * fs);
    switch (stage.kind)
    {
    case StageKind::RbjHighPass:
        return RbjHighPassMagnitude(f, f0, stage.qOrOrder, fs);
    case StageKind::Peak:
        return RbjPeakMagnitude(f, f0, stage.gainDb, stage.qOrOrder, fs);
    case StageKind::ButterLowPass:
        return ButterworthLowPassMagnitude(f, f0, static_cast<int>(stage.qOrOrder), fs);
    case StageKind::ButterHighPass:
        return ButterworthHighPassMagnitude(f, f0, static_cast<int>(stage.qOrOrder), fs);
    }
    // Reached only for a value outside the enum; the zero then makes the whole expected product
    // zero.
    return 0.0;
}

// Makes a fresh model for each call, so no filter state carries from one rate to the next. The
// samples come in by value, so the caller's vector is left as it was.
template <class Model>
std::vector<double> Processed(int rate, std::vector<double> samples)
{
    Model model;
    model.SetSampleRate(rate);
    model.Process(samples.data(), static_cast<int>(samples.size()));
    return samples;
}

// Returns -1 when the level is already nonzero before SetSampleRate. No expected level equals -1,
// so the test fails in that case too.
template <class Model>
double HissLevelAfterDesign()
{
    Model model;
    const double before = model.GetHissLevel();
    model.SetSampleRate(48000);
    return before == 0.0 ? model.GetHissLevel() : -1.0;
}

// Holds one model's test entry: its name, the two model-specific functions, the stages its
// response must factor into, and its hiss constant.
struct ModelCase
{
    std::string name;
    std::vector<double> (*process)(int rate, std::vector<double> samples);
    double (*hissLevel)();
    std::vector<StageCase> stages;
    double expectedHissLevel;
};

// Built once on first call; ValuesIn copies the entries into the suite.
const std::vector<ModelCase>& Models()
{
    using enum StageKind;
    static const std::vector<ModelCase> models = {
        {"Type1LowSpeed", &Processed<CassetteType1LowSpeed>, &HissLevelAfterDesign<CassetteType1LowSpeed>,
         {{RbjHighPass, 30, 0, 0.7}, {Peak, 61, 3.2, 1.5}, {Peak, 250, 2, 0.2}, {ButterLowPass, 5000, 0, 1},
          {ButterLowPass, 12000, 0, 4}},
         0.00158489},
        {"Type1HighSpeed", &Processed<CassetteType1HighSpeed>, &HissLevelAfterDesign<CassetteType1HighSpeed>,
         {{RbjHighPass, 20, 0, 0.7}, {Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {ButterLowPass, 5100, 0, 1}},
         0.00158489},
        {"Type2LowSpeed", &Processed<CassetteType2LowSpeed>, &HissLevelAfterDesign<CassetteType2LowSpeed>,
         {{ButterHighPass, 40, 0, 1}, {Peak, 61, 3.2, 1.5}, {Peak, 8000, 4, 0.7}, {ButterLowPass, 10000, 0, 2}},
         0.00158489},
        {"Type2HighSpeed", &Processed<CassetteType2HighSpeed>, &HissLevelAfterDesign<CassetteType2HighSpeed>,
         {{Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {Peak, 12000, 1, 0.7}},
         0.00562341},
        {"Type4LowSpeed", &Processed<CassetteType4LowSpeed>, &HissLevelAfterDesign<CassetteType4LowSpeed>,
         {{ButterHighPass, 40, 0, 1}, {Peak, 61, 3.2, 1.5}, {Peak, 8000, 6, 1.0}, {ButterLowPass, 11000, 0, 2}},
         0.01},
        {"Type4HighSpeed", &Processed<CassetteType4HighSpeed>, &HissLevelAfterDesign<CassetteType4HighSpeed>,
         {{Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {Peak, 12000, 1, 0.7}},
         0.01},
    };
    return models;
}

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const ModelCase& model, std::ostream* out)
{
    *out << model.name;
}

class CassetteModelTest : public testing::TestWithParam<ModelCase>
{
};

// Names each instantiated test after its model, so the names here must stay valid test-name
// characters.
std::string ModelName(const testing::TestParamInfo<ModelCase>& info)
{
    return info.param.name;
}

// Rates the plug-in sees: common host rates at 1x to 4x, and the low host
// rates at which the treble stages reach half the rate.
constexpr int kRates[] = {192000, 96000, 48000, 44100, 24000, 22050, 16000, 11025, 8000};

TEST_P(CassetteModelTest, MagnitudeIsTheProductOfItsStages)
{
    const ModelCase& model = GetParam();
    for (const int rate : kRates)
    {
        const double fs = rate;
        const std::vector<double> impulseResponse = model.process(rate, UnitImpulse(1 << 17));
        for (const double f : {20.0, 61.0, 250.0, 1000.0, 3000.0, 8000.0, 12000.0, 20000.0, 0.45 * fs})
        {
            // Frequencies at or above half the rate are skipped. At 8000 Hz only 20, 61, 250,
            // 1000, 3000 and 3600 Hz (0.45 × 8000) are checked.
            if (f >= 0.5 * fs)
                continue;
            double expected = 1.0;
            for (const StageCase& stage : model.stages)
                expected *= StageMagnitude(stage, f, fs);
            // The relative 1e-7 tolerance scales with the expected magnitude. The 1e-10 floor
            // keeps deep stop-band points from demanding a tolerance near zero.
            EXPECT_NEAR(MagnitudeAt(impulseResponse, f, fs), expected, 1e-7 * expected + 1e-10)
                << "rate " << rate << " Hz, f " << f << " Hz";
        }
    }
}

TEST_P(CassetteModelTest, HissLevelIsTheModelConstantOnceDesigned)
{
    // Exact comparison: the model's constant must be the very same double as the literal.
    EXPECT_EQ(GetParam().hissLevel(), GetParam().expectedHissLevel);
}

// Full-scale noise and a full-scale tone just below half the rate: no model may
// ring up or turn to NaN at any rate the plug-in can run.
TEST_P(CassetteModelTest, StaysFiniteAndBoundedAtEveryRate)
{
    for (const int rate : kRates)
    {
        // Two seconds of full-scale noise from seed 7; the second second is overwritten just
        // below.
        std::vector<double> input = Noise(2 * static_cast<size_t>(rate), 7);
        for (size_t k = input.size() / 2; k < input.size(); ++k)
            input[k] = std::sin(std::numbers::pi * 0.998 * static_cast<double>(k));
        const std::vector<double> output = GetParam().process(rate, input);
        const bool allFinite = std::all_of(output.begin(), output.end(), [](double y) { return std::isfinite(y); });
        // ASSERT ends the whole test at the first rate that yields a non-finite sample; later
        // rates are not run.
        ASSERT_TRUE(allFinite) << "rate " << rate;
        double peak = 0.0;
        for (const double y : output)
            peak = std::max(peak, std::fabs(y));
        EXPECT_LT(peak, 8.0) << "rate " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, CassetteModelTest, testing::ValuesIn(Models()), ModelName);
} // namespace
