#include <algorithm>
#include <cmath>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dsp/common/Decibels.h"
#include "plugin/LinkedParamValues.h"
#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::Pair;

constexpr int kFrames = 256;

TEST(GainCompensation, InputGainMirrorsIntoOutputGainAndTellsHostAndPage)
{
    TestInstance t(48000.0, kFrames);
    RecordingPage page;
    t.plugin->AttachPage(&page);
    t.Edit(kInputGain, 12);

    EXPECT_DOUBLE_EQ(t.Value(kOutputGain), -12.0);
    // The host hears of the input change it was told of, then of the output
    // change the plug-in made.
    const auto params = t.host.Params();
    ASSERT_GE(params.size(), 2u);
    EXPECT_THAT(params[params.size() - 2], Pair(kInputGain, 0.7));
    EXPECT_EQ(params.back().first, kOutputGain);
    EXPECT_NEAR(params.back().second, 0.3, 1e-12);
    EXPECT_THAT(page.scripts, ElementsAre("SPVFD(11, 0.300000)"));
    EXPECT_EQ(LinkedParamValues[kInputGain].load(), 12.0);
    EXPECT_DOUBLE_EQ(LinkedParamValues[kOutputGain].load(), -12.0);
    t.plugin->DetachPage();

    // Input and output gain multiply to one.
    t.Edit(kMixerEnabled, 0);
    t.Edit(kTapeEnabled, 0);
    t.Edit(kOversampling, 0);
    const Block input = TestSignal(kFrames);
    const Block output = t.Process(input);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kFrames; ++k)
            ASSERT_NEAR(output[c][k], input[c][k], 1e-12);
}

TEST(GainCompensation, OnlyInputGainAndTheSwitchMirror)
{
    TestInstance t;
    t.Edit(kInputGain, 12);
    t.Edit(kOutputGain, -3);
    EXPECT_EQ(t.Value(kOutputGain), -3.0);
    EXPECT_EQ(t.Value(kInputGain), 12.0);

    t.Edit(kGainCompensation, 0);
    t.Edit(kInputGain, -4);
    EXPECT_EQ(t.Value(kOutputGain), -3.0);
    t.Edit(kGainCompensation, 1);
    EXPECT_DOUBLE_EQ(t.Value(kOutputGain), 4.0);
}

// Output moved after Input: a restore brings back both as stored, and the
// block is scaled by +6 dB and +2 dB, 10^(8/20) in all.
TEST(GainCompensation, RestoreKeepsTheStoredOutputGain)
{
    TestInstance saved;
    saved.Edit(kMixerEnabled, 0);
    saved.Edit(kTapeEnabled, 0);
    saved.Edit(kOversampling, 0);
    saved.Edit(kInputGain, 6);
    saved.Edit(kOutputGain, 2);
    iplug::IByteChunk state;
    saved.plugin->WriteStateChunk(state);

    TestInstance restored;
    ASSERT_EQ(restored.plugin->ReadStateChunk(state, 0), state.Size());
    EXPECT_EQ(restored.Value(kInputGain), 6.0);
    EXPECT_EQ(restored.Value(kOutputGain), 2.0);
    EXPECT_EQ(restored.Value(kGainCompensation), 1.0);

    const Block input = TestSignal(kFrames);
    const Block output = restored.Process(input);
    const double gain = std::pow(10.0, 8.0 / 20.0);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kFrames; ++k)
            ASSERT_NEAR(output[c][k], input[c][k] * gain, 1e-12);

    // Compensation still follows the next change of "Input Gain".
    restored.Edit(kInputGain, 3);
    EXPECT_NEAR(restored.Value(kOutputGain), -3.0, 1e-12);
}

TEST(GainCompensation, AutomationOnTheAudioThreadReachesThePageFromTheMainThread)
{
    TestInstance t(48000.0, kFrames);
    RecordingPage page;
    t.plugin->AttachPage(&page);
    const iplug::HostParamChange automation[] = {{kInputGain, 0.7, 0}}; // +12 dB
    std::thread audio([&] { t.Process(TestSignal(kFrames), -1, automation); });
    audio.join();

    EXPECT_DOUBLE_EQ(t.Value(kOutputGain), -12.0);
    EXPECT_TRUE(page.scripts.empty());
    // The idle tick also sends the four meters; only the value matters here.
    t.plugin->GetIdleTimer().onTimer();
    EXPECT_EQ(page.scripts.front(), "SPVFD(11, 0.300000)");
    EXPECT_EQ(page.threads[0], std::this_thread::get_id());
    t.plugin->GetIdleTimer().onTimer();
    EXPECT_EQ(std::count_if(page.scripts.begin(), page.scripts.end(),
                            [](const std::string& s) { return s.starts_with("SPVFD"); }),
              1);
    t.plugin->DetachPage();
}

TEST(ParamChange, EveryChangeWritesItsLinkSlotFirst)
{
    TestInstance t;
    const std::pair<int, double> edits[] = {
        {kTapeType, 2}, {kPeakFrequency, 2345}, {kRouting, 1}, {kLink, 1}, {kLowShelfGain, -7.5}, {kLink, 0}};
    for (const auto& [index, value] : edits)
    {
        t.Edit(index, value);
        EXPECT_EQ(LinkedParamValues[static_cast<size_t>(index)].load(), value) << index;
    }
}

TEST(ParamChange, ANewInstanceWritesEveryDefaultIntoTheLinkTable)
{
    TestInstance first;
    first.Edit(kTapeType, 2);
    first.Edit(kLink, 1);
    TestInstance second;
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(LinkedParamValues[static_cast<size_t>(i)].load(), second.plugin->GetParam(i)->GetDefault()) << i;
}

// Sections off at 2x, after four loud blocks.
std::unique_ptr<TestInstance> AfterLoudBlocksAt2x()
{
    auto t = std::make_unique<TestInstance>(48000.0, kFrames);
    t->Edit(kMixerEnabled, 0);
    t->Edit(kTapeEnabled, 0);
    t->Edit(kOversampling, 1);
    for (int block = 0; block < 4; ++block)
        t->Process(TestSignal(kFrames, block * kFrames, 0.9));
    return t;
}

// Hosts resend unchanged automation every block and every restore resends
// the value: choosing the factor in use again reports nothing and leaves the
// filters' ringing and the meters as they were, sample for sample.
TEST(Reset, ChoosingTheSameOversamplingAgainChangesNothing)
{
    auto control = AfterLoudBlocksAt2x();
    const Block expected = control->Process(Silence(kFrames));
    EXPECT_NE(expected, Silence(kFrames));

    auto t = AfterLoudBlocksAt2x();
    const size_t reported = t->host.Latencies().size();
    t->Edit(kOversampling, 1);
    const iplug::HostParamChange resent[] = {{kOversampling, 1.0 / 3.0, 0}};
    EXPECT_EQ(t->Process(Silence(kFrames), -1, resent), expected);
    EXPECT_EQ(t->host.Latencies().size(), reported);
    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterOutputLeft})
        EXPECT_EQ(t->plugin->GetMeterLevelDb(tag), control->plugin->GetMeterLevelDb(tag)) << tag;
}

// Another factor still restarts the filters and the meters from silence.
TEST(Reset, ChoosingAnotherOversamplingReportsLatencyAndResets)
{
    auto t = AfterLoudBlocksAt2x();
    const size_t reported = t->host.Latencies().size();
    t->Edit(kOversampling, 2);
    EXPECT_EQ(t->host.Latencies().size(), reported + 1);
    EXPECT_EQ(t->host.Latencies().back(), 5);
    EXPECT_EQ(t->Process(Silence(kFrames)), Silence(kFrames));
    for (MeterCtrlTag tag : {kMeterInputLeft, kMeterInputRight, kMeterOutputLeft, kMeterOutputRight})
        EXPECT_EQ(t->plugin->GetMeterLevelDb(tag), -HUGE_VAL) << tag;
}

TEST(Reset, LogicIsToldAnEndlessTail)
{
    const std::pair<const char*, int> hosts[] = {{"Logic Pro X", 16777215}, {"Cubase", 0}, {"", 0}};
    for (const auto& [name, tail] : hosts)
    {
        TestInstance t(44100.0, 512, name);
        EXPECT_EQ(t.plugin->GetTailSize(), tail) << name;
    }
}

} // namespace
