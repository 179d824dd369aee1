/*
 * Checks each of the six cassette models, one per tape type and speed, against closed-form
 * magnitudes, against their stages designed independently, and for stability at every host rate
 * the plug-in can run. The models are listed once in a table of ModelCase entries, each bundling
 * function pointers that instantiate the model class with the stage list and hiss level expected
 * for it; a parameterised suite runs every test for every entry. Block-wise helpers cut a signal
 * into blocks of uneven length so that state carried between blocks is exercised, and a reference
 * cascade of the older filter classes sets the bit-exact target.
 */
#include "dsp/tape/CassetteType1HighSpeed.h"
#include "dsp/tape/CassetteType1LowSpeed.h"
#include "dsp/tape/CassetteType2HighSpeed.h"
#include "dsp/tape/CassetteType2LowSpeed.h"
#include "dsp/tape/CassetteType4HighSpeed.h"
#include "dsp/tape/CassetteType4LowSpeed.h"
#include "dsp/dspold/DspOldBiquadHighPass.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterHighPass.h"
#include "dsp/dspold/DspOldButterLowPass.h"
#include "tests/dsp/SameBits.h"
#include "tests/dsp/tape/TapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

using namespace tape_test;
using test_signals::Noise;
using test_signals::UnitImpulse;

namespace
{
template <class Model>
std::vector<double> Processed(int rate, std::vector<double> samples)
{
    // A fresh model over the whole signal as one block; samples arrives by value so the caller's
    // vector stays as it was.
    Model model;
    model.SetSampleRate(rate);
    model.Process(samples.data(), static_cast<int>(samples.size()));
    return samples;
}

// Block lengths that line up with nothing.
constexpr size_t kBlocks[] = {1, 7, 64, 512, 333, 0, 100};

// Runs the blocks through a model (mono), or through a left and a right
// model of the class as a stereo pair.
template <class Model>
void ProcessBlocks(int rate, std::vector<double>& left, std::vector<double>* right)
{
    // Both models are designed even for mono, where only leftModel is used. With right given,
    // ProcessPair takes both models and both channel slices at once; the zero-length entry of
    // kBlocks reaches both paths.
    Model leftModel;
    Model rightModel;
    leftModel.SetSampleRate(rate);
    rightModel.SetSampleRate(rate);
    size_t start = 0;
    for (const size_t n : kBlocks)
    {
        if (right)
            CassetteFreqResponse::ProcessPair(leftModel, rightModel, left.data() + start, right->data() + start,
                                              static_cast<int>(n));
        else
            leftModel.Process(left.data() + start, static_cast<int>(n));
        start += n;
    }
}

template <class Model>
double HissLevelAfterDesign()
{
    // The level is read before SetSampleRate and must be zero then; otherwise -1.0 is returned
    // instead of the designed level, so the exact comparison in the test reports the model.
    Model model;
    const double before = model.GetHissLevel();
    model.SetSampleRate(48000);
    return before == 0.0 ? model.GetHissLevel() : -1.0;
}

struct ModelCase
{
    std::string name;
    std::vector<double> (*process)(int rate, std::vector<double> samples);
    void (*processBlocks)(int rate, std::vector<double>& left, std::vector<double>* right);
    double (*hissLevel)();
    std::vector<StageCase> stages;
    double expectedHissLevel;
};

const std::vector<ModelCase>& Models()
{
    // Tape indices 0, 1 and 2 name types 1, 2 and 4, matching the processor's SelectTape
    // arguments; ModelStages and ModelHissLevel give each model's stage list and hiss level from
    // the same pair. The table is built once, on the first call.
    static const std::vector<ModelCase> models = {
        {"Type1LowSpeed", &Processed<CassetteType1LowSpeed>, &ProcessBlocks<CassetteType1LowSpeed>,
         &HissLevelAfterDesign<CassetteType1LowSpeed>, ModelStages(0, false), ModelHissLevel(0, false)},
        {"Type1HighSpeed", &Processed<CassetteType1HighSpeed>, &ProcessBlocks<CassetteType1HighSpeed>,
         &HissLevelAfterDesign<CassetteType1HighSpeed>, ModelStages(0, true), ModelHissLevel(0, true)},
        {"Type2LowSpeed", &Processed<CassetteType2LowSpeed>, &ProcessBlocks<CassetteType2LowSpeed>,
         &HissLevelAfterDesign<CassetteType2LowSpeed>, ModelStages(1, false), ModelHissLevel(1, false)},
        {"Type2HighSpeed", &Processed<CassetteType2HighSpeed>, &ProcessBlocks<CassetteType2HighSpeed>,
         &HissLevelAfterDesign<CassetteType2HighSpeed>, ModelStages(1, true), ModelHissLevel(1, true)},
        {"Type4LowSpeed", &Processed<CassetteType4LowSpeed>, &ProcessBlocks<CassetteType4LowSpeed>,
         &HissLevelAfterDesign<CassetteType4LowSpeed>, ModelStages(2, false), ModelHissLevel(2, false)},
        {"Type4HighSpeed", &Processed<CassetteType4HighSpeed>, &ProcessBlocks<CassetteType4HighSpeed>,
         &HissLevelAfterDesign<CassetteType4HighSpeed>, ModelStages(2, true), ModelHissLevel(2, true)},
    };
    return models;
}

// Lets googletest print a parameter by its name instead of its raw bytes.
void PrintTo(const ModelCase& model, std::ostream* out)
{
    *out << model.name;
}

class CassetteModelTest : public testing::TestWithParam<ModelCase>
{
};

// Gives each instantiated test the model's name as its suffix.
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
        // 2^17 samples of impulse response, whose spectrum at f is compared with the product of
        // the stages' closed-form magnitudes.
        const std::vector<double> impulseResponse = model.process(rate, UnitImpulse(1 << 17));
        for (const double f : {20.0, 61.0, 250.0, 1000.0, 3000.0, 8000.0, 12000.0, 20000.0, 0.45 * fs})
        {
            // Probes at or above half the rate are skipped: at 8000 Hz only 20, 61, 250, 1000,
            // 3000 and 3600 Hz remain.
            if (f >= 0.5 * fs)
                continue;
            const double expected = ModelMagnitude(model.stages, f, fs);
            // Relative tolerance of 1e-7 plus 1e-10 absolute, which matters where the expected
            // magnitude is near zero.
            EXPECT_NEAR(MagnitudeAt(impulseResponse, f, fs), expected, 1e-7 * expected + 1e-10)
                << "rate " << rate << " Hz, f " << f << " Hz";
        }
    }
}

TEST_P(CassetteModelTest, HissLevelIsTheModelConstantOnceDesigned)
{
    // Exact equality: the designed level must be the table's constant, not merely close to it.
    EXPECT_EQ(GetParam().hissLevel(), GetParam().expectedHissLevel);
}

// Full-scale noise and a full-scale tone just below half the rate: no model may
// ring up or turn to NaN at any rate the plug-in can run.
TEST_P(CassetteModelTest, StaysFiniteAndBoundedAtEveryRate)
{
    for (const int rate : kRates)
    {
        // Two seconds of signal: the first second is noise, the second a sine at 0.998 pi radians
        // per sample, which is 0.499 of the rate.
        std::vector<double> input = Noise(2 * static_cast<size_t>(rate), 7);
        for (size_t k = input.size() / 2; k < input.size(); ++k)
            input[k] = std::sin(std::numbers::pi * 0.998 * static_cast<double>(k));
        const std::vector<double> output = GetParam().process(rate, input);
        const bool allFinite = std::all_of(output.begin(), output.end(), [](double y) { return std::isfinite(y); });
        // ASSERT ends the test at the first rate with a non-finite output, before a peak is taken
        // from it.
        ASSERT_TRUE(allFinite) << "rate " << rate;
        double peak = 0.0;
        for (const double y : output)
            peak = std::max(peak, std::fabs(y));
        EXPECT_LT(peak, 8.0) << "rate " << rate;
    }
}

// A tone just below half the rate dies away once it stops: 50 ms after, at
// every rate, what rings on lies 60 dB below it.
TEST_P(CassetteModelTest, RingOutNearHalfTheRateFallsSixtyDecibelsWithinFiftyMilliseconds)
{
    for (const int rate : kRates)
    {
        // run replaces the signal with a fresh model's output; ms turns milliseconds into whole
        // samples, so 50 ms at 44100 Hz is 2205.
        const auto run = [&](std::vector<double>& samples) { samples = GetParam().process(rate, samples); };
        const auto ms = [&](double t) { return static_cast<size_t>(t * rate / 1000.0); };
        const double ringOut = test_signals::RingOutPeak(run, 0.495 * rate, rate, ms(500), ms(50), ms(100));
        // 1e-3 in amplitude is the sixty decibels of the test's name.
        EXPECT_LT(ringOut, 1e-3) << "rate " << rate;
    }
}

// Stages beyond 0.4 of the rate (up to 1.5 times the rate at 8000 Hz)
// answer below 0.4 of the rate as their analogue prototypes do, to within
// 2 dB (the bilinear transform's warping, prewarped at 0.4 of the rate);
// the others as designed.
TEST_P(CassetteModelTest, StagesBeyondTheTopFollowTheirAnaloguePrototypesBelowIt)
{
    for (const int rate : kRates)
    {
        const double fs = rate;
        const std::vector<double> impulseResponse = GetParam().process(rate, UnitImpulse(1 << 16));
        for (const double share : {0.05, 0.1, 0.2, 0.3, 0.35, 0.4})
        {
            // The switch point is 0.4 of the rate: at 8000 Hz a stage above 3200 Hz is judged by
            // its prototype at f over its corner, one at or below by its designed response.
            const double f = share * fs;
            double expected = 1.0;
            for (const StageCase& stage : GetParam().stages)
                expected *= stage.hz > 0.4 * fs ? PrototypeMagnitude(stage, f / stage.hz) : StageMagnitude(stage, f, fs);
            // Compared in decibels, so the 2 dB allowance is the same at every level of the
            // response.
            EXPECT_NEAR(FilterClosedForms::Db(MagnitudeAt(impulseResponse, f, fs)), FilterClosedForms::Db(expected), 2.0)
                << "rate " << rate << " Hz, f " << f << " Hz";
        }
    }
}

// The table's stages designed here from their arguments and run one after
// another, each by its own Process over the whole block.
class ReferenceModel
{
public:
    // Corner frequencies are normalised to the rate, and qOrOrder serves as Q for the RBJ
    // high-pass and peak stages and, truncated, as the order of the Butterworth stages.
    ReferenceModel(const std::vector<StageCase>& stages, int rate)
    {
        const double fs = rate;
        for (const StageCase& stage : stages)
        {
            const double f = stage.hz / fs;
            const int order = static_cast<int>(stage.qOrOrder);
            switch (stage.kind)
            {
            case StageKind::RbjHighPass:
                // Deques keep each filter at a fixed address as later stages are added, so the
                // pointers in filtersInOrder stay valid and keep the table's order across the four
                // kinds.
                filtersInOrder.push_back(&highPasses.emplace_back());
                highPasses.back().Setup(f, stage.qOrOrder);
                break;
            case StageKind::Peak:
                filtersInOrder.push_back(&peaks.emplace_back());
                peaks.back().Setup(f, stage.gainDb, stage.qOrOrder);
                break;
            case StageKind::ButterHighPass:
                filtersInOrder.push_back(&butterHighPasses.emplace_back());
                butterHighPasses.back().Setup(DspOld::Spec{order, 1.0, f});
                break;
            case StageKind::ButterLowPass:
                filtersInOrder.push_back(&butterLowPasses.emplace_back());
                butterLowPasses.back().Setup(DspOld::Spec{order, 1.0, f});
                break;
            }
        }
    }

    // Within each block, every stage runs over the whole block before the next stage starts, over
    // the same kBlocks as the models, the empty block included.
    void ProcessBlocks(std::vector<double>& samples)
    {
        size_t start = 0;
        for (const size_t n : kBlocks)
        {
            for (DspOld::CascadeFilter* filter : filtersInOrder)
                filter->Process(n, samples.data() + start, 0);
            start += n;
        }
    }

private:
    std::deque<DspOld::BiquadHighPass<1>> highPasses;
    std::deque<DspOld::BiquadPeak<1>> peaks;
    std::deque<DspOld::ButterHighPass<1, 1>> butterHighPasses;
    std::deque<DspOld::ButterLowPass<4, 1>> butterLowPasses;
    std::vector<DspOld::CascadeFilter*> filtersInOrder;
};

// 1017 samples, the sum of kBlocks.
size_t TotalLength()
{
    size_t total = 0;
    for (const size_t n : kBlocks)
        total += n;
    return total;
}

// A model, alone or as a stereo pair of models, gives bit for bit what its
// stages give run one after another.
TEST_P(CassetteModelTest, ProcessMatchesItsStagesOneAfterAnother)
{
    const ModelCase& model = GetParam();
    for (const int rate : {44100, 96000, 192000})
    {
        // Separate references for left and right give each channel its own filter histories, as
        // the model pair keeps.
        const std::vector<double> leftInput = Noise(TotalLength(), 3);
        const std::vector<double> rightInput = Noise(TotalLength(), 4);
        std::vector<double> leftExpected = leftInput;
        std::vector<double> rightExpected = rightInput;
        ReferenceModel leftReference(model.stages, rate);
        ReferenceModel rightReference(model.stages, rate);
        leftReference.ProcessBlocks(leftExpected);
        rightReference.ProcessBlocks(rightExpected);

        // The mono path and the stereo pair must both match the same references bit for bit.
        std::vector<double> mono = leftInput;
        model.processBlocks(rate, mono, nullptr);
        EXPECT_TRUE(dsp_test::SameBits(mono, leftExpected)) << "mono at " << rate << " Hz";

        std::vector<double> left = leftInput;
        std::vector<double> right = rightInput;
        model.processBlocks(rate, left, &right);
        EXPECT_TRUE(dsp_test::SameBits(left, leftExpected)) << "left at " << rate << " Hz";
        EXPECT_TRUE(dsp_test::SameBits(right, rightExpected)) << "right at " << rate << " Hz";
    }
}

// One instance of every test per entry of Models(), each named by ModelName.
INSTANTIATE_TEST_SUITE_P(AllModels, CassetteModelTest, testing::ValuesIn(Models()), ModelName);
} // namespace
