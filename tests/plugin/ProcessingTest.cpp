#include <cmath>
#include <limits>
#include <cstdlib>

#include <gtest/gtest.h>

#include "dsp/common/Decibels.h"
#include "dsp/oversampling/PolyphaseOversampler.h"
#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;

constexpr int kFrames = 256;

// Every sample finite and below 4 in magnitude, as the chain keeps them
// whatever comes in; names the first that is not.
testing::AssertionResult FiniteAndBounded(const Block& output)
{
    for (size_t c = 0; c < output.size(); ++c)
        for (size_t k = 0; k < output[c].size(); ++k)
            if (!(std::isfinite(output[c][k]) && std::abs(output[c][k]) < 4.0))
                return testing::AssertionFailure() << "channel " << c << ", frame " << k << ": " << output[c][k];
    return testing::AssertionSuccess();
}

// An instance with only the given sections on, no oversampling, built after
// srand(seed) so its desk channels match every other instance built so.
std::unique_ptr<TestInstance> SectionInstance(bool mixer, bool tape, double routing)
{
    std::srand(2024);
    auto t = std::make_unique<TestInstance>(48000.0, kFrames);
    t->Edit(kMixerEnabled, mixer);
    t->Edit(kTapeEnabled, tape);
    t->Edit(kRouting, routing);
    t->Edit(kOversampling, 0);
    return t;
}

TEST(Processing, RoutingSetsTheOrderOfTheTwoSections)
{
    for (double routing : {0.0, 1.0})
    {
        SCOPED_TRACE(routing);
        auto both = SectionInstance(true, true, routing);
        auto mixerOnly = SectionInstance(true, false, 0);
        auto tapeOnly = SectionInstance(false, true, 0);
        for (int block = 0; block < 6; ++block)
        {
            const Block input = TestSignal(kFrames, block * kFrames, 0.9);
            const Block chained = routing == 0.0 ? tapeOnly->Process(mixerOnly->Process(input))
                                                 : mixerOnly->Process(tapeOnly->Process(input));
            ASSERT_EQ(both->Process(input), chained) << "block " << block;
        }
    }
}

TEST(Processing, WithBothSectionsOffOnlyTheGainsAct)
{
    for (int factor : {kFactorNone, kFactor2x, kFactor4x})
    {
        SCOPED_TRACE(factor);
        TestInstance t(48000.0, kFrames);
        t.Edit(kGainCompensation, 0);
        t.Edit(kMixerEnabled, 0);
        t.Edit(kTapeEnabled, 0);
        t.Edit(kInputGain, 6);
        t.Edit(kOutputGain, -3.5);
        t.Edit(kOversampling, factor);

        // The same up and down filters, run with the output gain in between.
        PolyphaseOversampler reference(static_cast<OversamplingFactor>(factor), true, 2, 2);
        reference.PrepareBuffers(kFrames);
        const double outputGain = DbToGain(-3.5);

        for (int block = 0; block < 3; ++block)
        {
            Block expected = TestSignal(kFrames, block * kFrames);
            for (auto& channel : expected)
                for (double& x : channel)
                    x *= DbToGain(6);
            double* io[] = {expected[0].data(), expected[1].data()};
            reference.Process(io, io, kFrames, 2, 2, [&](double** in, double** out, int m) {
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < m; ++k)
                        out[c][k] = in[c][k] * outputGain;
            });
            ASSERT_EQ(t.Process(TestSignal(kFrames, block * kFrames)), expected) << "block " << block;
        }
    }
}

TEST(Processing, MonoHostTouchesOnlyTheFirstChannel)
{
    TestInstance t(48000.0, kFrames);
    for (int block = 0; block < 10; ++block)
        t.Process(TestSignal(kFrames, block * kFrames), 1);
    const Block input = TestSignal(kFrames);
    const Block output = t.Process(input, 1, {}, 7.0);

    EXPECT_EQ(t.lastInput[1], input[1]);                      // not gained or processed
    EXPECT_EQ(output[1], std::vector<double>(kFrames, 7.0)); // not written
    EXPECT_NE(output[0], input[0]);
    for (double x : output[0])
        ASSERT_TRUE(std::isfinite(x));
    EXPECT_EQ(t.plugin->GetMeterLevelDb(kMeterInputRight), -120.0); // never measured
    EXPECT_EQ(t.plugin->GetMeterLevelDb(kMeterOutputRight), -120.0);
    EXPECT_GT(t.plugin->GetMeterLevelDb(kMeterInputLeft), -30.0);
    EXPECT_GT(t.plugin->GetMeterLevelDb(kMeterOutputLeft), -30.0);
}

TEST(Processing, InputMetersReadTheSignalAfterTheInputGain)
{
    TestInstance plain(48000.0, kFrames), raised(48000.0, kFrames);
    raised.Edit(kInputGain, 6);
    for (int block = 0; block < 4; ++block)
    {
        plain.Process(TestSignal(kFrames, block * kFrames));
        raised.Process(TestSignal(kFrames, block * kFrames));
    }
    const double expectedRise = 20 * std::log10(DbToGain(6));
    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterInputRight})
        EXPECT_NEAR(raised.plugin->GetMeterLevelDb(tag) - plain.plugin->GetMeterLevelDb(tag), expectedRise, 1e-9);
}

TEST(Processing, NoConnectedOutputsWritesAndMeasuresNothing)
{
    TestInstance t(48000.0, kFrames);
    const Block input = TestSignal(kFrames);
    const Block output = t.Process(input, 0, {}, 7.0);
    EXPECT_EQ(t.lastInput, input);
    EXPECT_EQ(output, Block(2, std::vector<double>(kFrames, 7.0)));
    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterInputRight, kMeterOutputLeft, kMeterOutputRight})
        EXPECT_EQ(t.plugin->GetMeterLevelDb(tag), -120.0);
}

TEST(Processing, NewHostBlockSizePreparesTheOversamplerBeforeTheBlock)
{
    const auto sectionsOffAt2x = [](int blockSize) {
        auto t = std::make_unique<TestInstance>(48000.0, blockSize);
        t->Edit(kMixerEnabled, 0);
        t->Edit(kTapeEnabled, 0);
        t->Edit(kOversampling, 1);
        return t;
    };
    auto t = sectionsOffAt2x(128);
    t->Process(TestSignal(128));
    // The host announces longer blocks; a full-length block goes through
    // the oversampler's filters from silence, as in a new instance.
    t->plugin->PrepareProcessing(48000.0, 1024);
    EXPECT_EQ(t->Process(TestSignal(1024)), sectionsOffAt2x(1024)->Process(TestSignal(1024)));
}

} // namespace

namespace {

// Hosts down to 8000 Hz put the saturator's 4500 Hz shelves and the tape's
// treble stages at or above half the processing rate without oversampling.
TEST(Processing, LowHostRatesGiveFiniteOutputAtEveryFactor)
{
    for (double rate : {8000.0, 9000.0, 11025.0, 22050.0})
        for (int factor : {kFactorNone, kFactor2x, kFactor4x})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, factor " << factor);
            TestInstance t(rate, kFrames);
            t.Edit(kOversampling, factor);
            for (int block = 0; block < 40; ++block)
                ASSERT_TRUE(FiniteAndBounded(t.Process(TestSignal(kFrames, block * kFrames, 0.9)))) << "block " << block;
        }
}

// Without oversampling at 8000 Hz, "Peak Frequency" reaches and passes half
// the rate; every setting, reached by a glide from 1000 Hz or set before the
// first block, stays finite and bounded for two seconds.
TEST(Processing, PeakFrequencyAtAndAboveHalfTheRateStaysFinite)
{
    constexpr double kRate = 8000.0;
    for (double hz : {3950.0, 3990.0, 3999.0, 4000.0, 4001.0, 4500.0, 5000.0})
        for (bool beforeFirstBlock : {false, true})
        {
            SCOPED_TRACE(testing::Message() << hz << " Hz, set before the first block: " << beforeFirstBlock);
            TestInstance t(kRate, kFrames);
            t.Edit(kOversampling, kFactorNone);
            t.Edit(kPeakGain, 6.0);
            if (beforeFirstBlock)
                t.Edit(kPeakFrequency, hz);
            for (int block = 0; block * kFrames < 2 * kRate; ++block)
            {
                if (block == 1)
                    t.Edit(kPeakFrequency, hz);
                ASSERT_TRUE(FiniteAndBounded(t.Process(TestSignal(kFrames, block * kFrames, 0.9)))) << "block " << block;
            }
        }
}

// A rate that arrives after the setting limits it just the same.
TEST(Processing, LowerHostRateLaterLimitsAnEarlierPeakFrequency)
{
    TestInstance t(48000.0, kFrames);
    t.Edit(kOversampling, kFactorNone);
    t.Edit(kPeakGain, 6.0);
    t.Edit(kPeakFrequency, 5000.0);
    t.Process(TestSignal(kFrames));
    ASSERT_TRUE(t.plugin->PrepareProcessing(8000.0, kFrames));
    for (int block = 0; block < 64; ++block)
        ASSERT_TRUE(FiniteAndBounded(t.Process(TestSignal(kFrames, block * kFrames, 0.9)))) << "block " << block;
}

struct HostRateCase
{
    double rate;
    bool served;
};

constexpr HostRateCase kHostRateCases[] = {
    {8000.0, true},      {768000.0, true},   {44100.0, true},   {7999.999, false},
    {1234.5678, false},  {768000.5, false},  {0.0, false},      {-48000.0, false},
    {std::numeric_limits<double>::quiet_NaN(), false},          {std::numeric_limits<double>::infinity(), false},
    {1e300, false},
};

TEST(Processing, SetUpRefusesHostRatesThePluginCannotServe)
{
    for (const HostRateCase& c : kHostRateCases)
    {
        SCOPED_TRACE(c.rate);
        auto plugin = CreatePluginInstance(iplug::InstanceInfo());
        plugin->Initialise("Test Host");
        EXPECT_EQ(plugin->PrepareProcessing(c.rate, 512), c.served);
        EXPECT_EQ(plugin->IsProcessingPrepared(), c.served);
    }
}

} // namespace

namespace {

struct PoisonCase
{
    const char* label;
    double value;
    int frame;
};

constexpr PoisonCase kPoisonCases[] = {
    {"NaN first", std::numeric_limits<double>::quiet_NaN(), 0},
    {"NaN last", std::numeric_limits<double>::quiet_NaN(), kFrames - 1},
    {"+inf in the middle", std::numeric_limits<double>::infinity(), kFrames / 2},
    {"-inf last", -std::numeric_limits<double>::infinity(), kFrames - 1},
    {"overflow through the input gain", 1e308, 3},
};

// One sample that is not finite (or becomes so through the input gain) leaves
// no trace: the block after it is finite again, at every factor and routing,
// and so are the meters.
TEST(Processing, InputThatIsNotFiniteLeavesNoTrace)
{
    for (const PoisonCase& c : kPoisonCases)
        for (int factor : {kFactorNone, kFactor2x, kFactor4x})
            for (int routing : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << c.label << ", factor " << factor << ", routing " << routing);
                TestInstance t(48000.0, kFrames);
                t.Edit(kOversampling, factor);
                t.Edit(kRouting, routing);
                t.Edit(kInputGain, 12.0);
                Block poisoned = TestSignal(kFrames, 0, 0.5);
                poisoned[0][static_cast<size_t>(c.frame)] = c.value;
                t.Process(poisoned);
                for (int block = 1; block < 4; ++block)
                    ASSERT_TRUE(FiniteAndBounded(t.Process(TestSignal(kFrames, block * kFrames, 0.5)))) << "block " << block;
                EXPECT_FALSE(std::isnan(t.plugin->GetMeterLevelDb(kMeterInputLeft)));
                EXPECT_FALSE(std::isnan(t.plugin->GetMeterLevelDb(kMeterOutputLeft)));
            }
}

} // namespace

namespace {

struct HugeInputCase
{
    const char* label;
    double value;
    bool alternating; // the sign flips every sample: all of it at half the rate
};

// Finite after the input gain, but far enough up for the EQ boosts and the
// oversampler's stages to overflow (1e306 and beyond), or not (1e300).
constexpr HugeInputCase kHugeInputCases[] = {
    {"+1e300", 1e300, false},
    {"-1e300", -1e300, false},
    {"+1e306", 1e306, false},
    {"-1e306", -1e306, false},
    {"+-1e306 alternating", 1e306, true},
    {"+5e306", 5e306, false},
};

Block HugeBlock(const HugeInputCase& c, int channels)
{
    Block block(static_cast<size_t>(channels), std::vector<double>(kFrames, c.value));
    if (c.alternating)
        for (auto& channel : block)
            for (size_t k = 1; k < channel.size(); k += 2)
                channel[k] = -c.value;
    return block;
}

// A block that overflows inside the chain leaves no trace: every block is
// finite, and from the second ordinary block on the chain is heard again
// (without hiss, a silenced block is exact zeros; a huge block that stays
// finite may leave the limiter holding the level down for a while).
TEST(Processing, OverflowInsideTheChainRecoversWithinOneBlock)
{
    for (const HugeInputCase& c : kHugeInputCases)
        for (int factor : {kFactorNone, kFactor2x, kFactor4x})
            for (int channels : {1, 2})
                for (int routing : {0, 1})
                {
                    SCOPED_TRACE(testing::Message() << c.label << ", factor " << factor << ", " << channels
                                                    << " channels, routing " << routing);
                    TestInstance t(48000.0, kFrames);
                    t.Edit(kOversampling, factor);
                    t.Edit(kRouting, routing);
                    t.Edit(kInputGain, 30.0);
                    t.Edit(kHighShelfGain, 15.0);
                    t.Edit(kPeakGain, 15.0);
                    t.Edit(kLowShelfGain, 15.0);
                    t.Edit(kMixerHiss, 0);
                    t.Edit(kTapeHiss, 0);
                    t.Process(TestSignal(kFrames, 0, 0.5, channels));
                    for (const auto& channel : t.Process(HugeBlock(c, channels)))
                        for (double x : channel)
                            ASSERT_TRUE(std::isfinite(x)) << "huge block";
                    for (int block = 2; block < 8; ++block)
                    {
                        const Block output = t.Process(TestSignal(kFrames, block * kFrames, 0.5, channels));
                        ASSERT_TRUE(FiniteAndBounded(output)) << "block " << block;
                        for (const auto& channel : output)
                        {
                            double largest = 0.0;
                            for (double x : channel)
                                largest = std::max(largest, std::abs(x));
                            if (block > 2)
                            {
                                EXPECT_GT(largest, 0.0) << "block " << block;
                            }
                        }
                    }
                    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterOutputLeft})
                        EXPECT_TRUE(std::isfinite(t.plugin->GetMeterLevelDb(tag))) << tag;
                }
}

// With both sections off the chain is the oversampler and the gains, which a
// reference reproduces exactly: a block whose processing stays finite comes
// out as it always has, huge or not; a block that overflows comes out silent
// and the next one runs through filters restarted from silence.
TEST(Processing, OnlyABlockThatOverflowsIsSilencedAndRestartsTheChain)
{
    const double outputGain = DbToGain(30.0);
    // Ordinary, huge but finite at the output, ordinary, overflowing at the
    // output gain, then ordinary again.
    const double amplitudes[] = {0.5, 1e300, 0.5, 1e308, 0.5, 0.5};
    for (int factor : {kFactorNone, kFactor2x, kFactor4x})
        for (int channels : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << "factor " << factor << ", " << channels << " channels");
            TestInstance t(48000.0, kFrames);
            t.Edit(kGainCompensation, 0);
            t.Edit(kMixerEnabled, 0);
            t.Edit(kTapeEnabled, 0);
            t.Edit(kOutputGain, 30.0);
            t.Edit(kOversampling, factor);

            auto reference = std::make_unique<PolyphaseOversampler>(static_cast<OversamplingFactor>(factor), true, 2, 2);
            reference->PrepareBuffers(kFrames);
            int silenced = 0;
            for (int block = 0; block < 6; ++block)
            {
                const Block input = TestSignal(kFrames, block * kFrames, amplitudes[block], channels);
                Block expected = input;
                std::vector<double*> io;
                for (auto& channel : expected)
                    io.push_back(channel.data());
                reference->Process(io.data(), io.data(), kFrames, channels, channels,
                                   [&](double** in, double** out, int m) {
                                       for (int c = 0; c < channels; ++c)
                                           for (int k = 0; k < m; ++k)
                                               out[c][k] = in[c][k] * outputGain;
                                   });
                bool finite = true;
                for (const auto& channel : expected)
                    for (double x : channel)
                        finite = finite && std::isfinite(x);
                if (!finite)
                {
                    ++silenced;
                    expected = Silence(kFrames, channels);
                    reference = std::make_unique<PolyphaseOversampler>(static_cast<OversamplingFactor>(factor), true, 2, 2);
                    reference->PrepareBuffers(kFrames);
                }
                ASSERT_EQ(t.Process(input), expected) << "block " << block;
            }
            EXPECT_EQ(silenced, 1);
        }
}

// The block is checked two samples at a time: a sample that overflows at the
// output gain silences the block wherever it lies, the odd last one included,
// in either channel.
TEST(Processing, OneOverflowingSampleAnywhereSilencesTheBlock)
{
    constexpr int kOddFrames = 7;
    for (int channel : {0, 1})
        for (int at = 0; at < kOddFrames; ++at)
        {
            SCOPED_TRACE(testing::Message() << "channel " << channel << ", frame " << at);
            TestInstance t(48000.0, kOddFrames);
            t.Edit(kOversampling, kFactorNone);
            t.Edit(kGainCompensation, 0);
            t.Edit(kMixerEnabled, 0);
            t.Edit(kTapeEnabled, 0);
            t.Edit(kOutputGain, 30.0);
            Block input = TestSignal(kOddFrames, 0, 0.5, 2);
            input[static_cast<size_t>(channel)][static_cast<size_t>(at)] = 1e308;
            EXPECT_EQ(t.Process(input), Silence(kOddFrames, 2));
        }
}

} // namespace

namespace {

// A meter's followers overflow beyond about 1.15e308 (the rectified sample is
// raised by 3.9 dB first): that block reads infinity, the next reads again.
TEST(Processing, MeterThatOverflowedReadsAgainAfterTheBlock)
{
    TestInstance t(48000.0, kFrames);
    t.Edit(kGainCompensation, 0);
    t.Edit(kMixerEnabled, 0);
    t.Edit(kTapeEnabled, 0);
    t.Edit(kOutputGain, -30.0);
    t.Process(TestSignal(kFrames));
    t.Process(Block(2, std::vector<double>(kFrames, 1.5e308)));
    EXPECT_EQ(t.plugin->GetMeterLevelDb(kMeterInputLeft), std::numeric_limits<double>::infinity());
    t.Process(TestSignal(kFrames, kFrames));
    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterInputRight, kMeterOutputLeft, kMeterOutputRight})
        EXPECT_TRUE(std::isfinite(t.plugin->GetMeterLevelDb(tag))) << tag;
}

} // namespace
