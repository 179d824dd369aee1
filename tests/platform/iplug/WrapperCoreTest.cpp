/*
 * Tests WrapperCore, which sits between a plug-in format and an iplug::Plugin. It covers host
 * parameter changes, value texts and their parsing, state reads that succeed whole or not at all,
 * rendering in slices with automation applied first, processing set-up, idle-timer wake-ups, and
 * editor sizing by the window's DPI. Doubler doubles its connected channels and logs each
 * ApplyParamChange and ProcessBlock into an events list that the fixture shares by reference. The
 * core owns the plug-in, and the fixture keeps a reference to inspect it. Render runs blocks only
 * after a set-up that was taken and leaves room for at least one frame.
 */
#include "platform/iplug/WrapperCore.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/webview/RecordingWebView.h"

namespace {

using namespace std::chrono_literals;
using iplug::WrapperCore;
using Mode = WrapperCore::OutputMode;
using ::testing::ElementsAre;

// Three texts make Mode a list with two steps, so a normalized 0.5 selects "Warm".
constexpr const char* kModeTexts[] = {"Clean", "Warm", "Hot"};

// The editor limits of 400..1600 x 300..1200 are in the plug-in's own units; an opening multiplies
// them by the window's scale.
constexpr iplug::Config kTestConfig{
    .nParams = 3,
    .nPresets = 1,
    .channelIO = "1-1 2-2",
    .pluginName = "Doubler",
    .hasEditor = true,
    .editorWidth = 800,
    .editorHeight = 600,
    .minWidth = 400,
    .maxWidth = 1600,
    .minHeight = 300,
    .maxHeight = 1200,
};

// Doubles its input on the connected channels and records what the framework
// runs. Its state is [8][the gain as a double].
class Doubler final : public iplug::Plugin
{
public:
    enum
    {
        kGain,
        kMode,
        kFrequency
    };

    explicit Doubler(std::vector<std::string>& events) : Plugin(iplug::InstanceInfo(), kTestConfig), events(events)
    {
        GetParam(kGain)->InitGain("Gain", 0, -30, 30, 0.1);
        GetParam(kMode)->InitEnum("Mode", 0, kModeTexts);
        GetParam(kFrequency)->InitFrequency("Frequency", 1000, 250, 5000, 1);
    }

    void ApplyParamChange(int paramIdx) override
    {
        // Logging the display text of the new value shows both which parameter changed and what it
        // became.
        events.push_back("apply " + std::to_string(paramIdx) + "=" +
                         GetParam(paramIdx)->GetDisplayText(GetParam(paramIdx)->Value()));
    }
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        // This is logged before the loop, so the frame counts show how Render slices a host block.
        events.push_back("block " + std::to_string(nFrames) + " " + std::to_string(ConnectedOutputChannels()));
        for (int c = 0; c < ConnectedOutputChannels(); ++c)
            for (int i = 0; i < nFrames; ++i)
                outputs[c][i] = 2.0 * inputs[c][i];
    }
    // Rates below 8000 are refused, which is what the refused set-up step relies on when it asks
    // for 4000.
    bool SupportsSampleRate(double rate) const override { return rate >= 8000.0; }
    void RunIdleTick() override { ticks.push_back(std::this_thread::get_id()); }
    // 96 DPI gives a scale of 1, 144 gives 1.5 and 192 gives 2.0; a DPI of 0 falls back to 1.
    float GetWindowScale(unsigned dpi) override { return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f; }
    bool WriteStateChunk(iplug::IByteChunk& chunk) override
    {
        const double gain = GetParam(kGain)->Value();
        // The state is twelve bytes: a four-byte length of 8, then the gain's eight bytes, the
        // same layout StateWithGain builds.
        chunk.PutInt32(8);
        chunk.PutBytes(&gain, 8);
        return true;
    }
    int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos) override
    {
        int32_t length = 0;
        double gain = 0.0;
        // The read fails on a short chunk, on a length other than 8, on missing gain bytes, or on
        // a non-finite gain such as the infinity case.
        if (chunk.GetInt32(length, startPos) < 0 || length != 8 || chunk.GetBytes(&gain, 8, startPos + 4) < 0 ||
            !std::isfinite(gain))
        {
            // As a state document's reader does: an empty slot takes the
            // state at the fault.
            StoreDefaultPreset();
            NoteStateReadFailed();
            // After a -1, the state test expects no events and preset 0 still unfilled.
            return -1;
        }
        GetParam(kGain)->Set(gain);
        OnParamReset(iplug::kSourcePresetRecall);
        // Four length bytes plus eight gain bytes, so a read that starts at 0 ends at 12.
        return startPos + 12;
    }

    std::vector<std::string>& events;
    std::vector<std::thread::id> ticks;
};

// The format's host, on the main thread.
class RecordingFormatHost final : public iplug::IHostNotifier
{
public:
    void ParamChangedByPlugin(int paramIdx, double normalized) override
    {
        calls.push_back("changed " + std::to_string(paramIdx) + " " + std::to_string(normalized));
    }
    void LatencyChanged(int samples) override { calls.push_back("latency " + std::to_string(samples)); }
    std::vector<std::string> calls;
};

class WrapperCoreTest : public ::testing::Test
{
protected:
    // The core takes ownership of the Doubler, and the cast holds because this fixture built one.
    // events and host are declared before core, so they exist by the time the core is built.
    WrapperCoreTest() : core(std::make_unique<Doubler>(events), host), plugin(static_cast<Doubler&>(core.GetPlugin()))
    {
    }
    // trailing appends that many one-byte values after the twelve state bytes, as format data that
    // follows the plug-in's state.
    iplug::IByteChunk StateWithGain(double gain, int trailing = 0)
    {
        iplug::IByteChunk chunk;
        chunk.PutInt32(8);
        chunk.PutBytes(&gain, 8);
        for (int i = 0; i < trailing; ++i)
            chunk.PutBytes("\x01", 1);
        return chunk;
    }

    std::vector<std::string> events;
    RecordingFormatHost host;
    WrapperCore core;
    Doubler& plugin;
};

TEST_F(WrapperCoreTest, AHostChangeIsStoredQueuedForThePageAndApplied)
{
    // Gain spans -30..30, so 0.75 maps to -30 + 0.75 * 60 = 15. NaN maps to the minimum. Values
    // outside 0..1 are clamped: 1.5 gives 30 and -2 gives -30.
    const struct
    {
        double normalized;
        double plain;
    } cases[] = {
        {0.75, 15.0},
        {std::numeric_limits<double>::quiet_NaN(), -30.0},
        {1.5, 30.0},
        {-2.0, -30.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalized);
        events.clear();
        EXPECT_TRUE(core.SetParameterFromHost(Doubler::kGain, c.normalized));
        EXPECT_EQ(plugin.GetParam(Doubler::kGain)->Value(), c.plain);
        EXPECT_THAT(events, ElementsAre("apply 0=" + plugin.GetParam(Doubler::kGain)->GetDisplayText(c.plain)));
    }
    // Index 3 is one past the three parameters, and negative indices are refused too.
    EXPECT_FALSE(core.SetParameterFromHost(3, 0.5));
    EXPECT_FALSE(core.SetParameterFromHost(-1, 0.5));

    // The page hears of it at the next tick, once.
    webview::RecordingWebViewFactory window;
    ASSERT_TRUE(core.OpenEditor(window, nullptr));
    window.Last().FinishLoading();
    // This tick flushes what was queued earlier, so the count taken next covers only the later
    // change.
    plugin.GetIdleTimer().onTimer(); // what was queued before
    const size_t before = window.Last().scripts.size();
    core.SetParameterFromHost(Doubler::kMode, 1.0);
    // The host change does not reach the page straight away; it waits for the idle timer.
    EXPECT_EQ(window.Last().scripts.size(), before);
    plugin.GetIdleTimer().onTimer();
    // The second tick sends nothing more, so the change reaches the page exactly once.
    plugin.GetIdleTimer().onTimer();
    EXPECT_THAT(std::vector<std::string>(window.Last().scripts.begin() + static_cast<long>(before),
                                         window.Last().scripts.end()),
                ElementsAre("SPVFD(1, 1.000000)"));
    core.CloseEditor();
}

TEST_F(WrapperCoreTest, StepsTextsAndValuesOfTexts)
{
    // The continuous gain has no steps; Mode's three texts give it 2.
    EXPECT_EQ(core.StepCount(Doubler::kGain), 0);
    EXPECT_EQ(core.StepCount(Doubler::kMode), 2);
    EXPECT_EQ(core.ValueText(Doubler::kMode, 0.5), "Warm");
    // 0.75 of -30..30 is 15, and 7.0 is clamped to 1, which shows as 30.
    EXPECT_EQ(core.ValueText(Doubler::kGain, 0.75), "15.0");
    EXPECT_EQ(core.ValueText(Doubler::kGain, 7.0), "30.0");
    // Enum texts match exactly or by index, so "1" is the middle of three (0.5) and "hot" fails.
    // Gain "-15" maps to (-15 + 30) / 60 = 0.25. Unit suffixes, empty text, "inf", and doubled or
    // lone signs are refused, while one leading plus is accepted. Frequency 250 is its minimum,
    // 0.0.
    const struct
    {
        int param;
        const char* text;
        std::optional<double> normalized;
    } cases[] = {
        {Doubler::kMode, "Hot", 1.0}, {Doubler::kMode, "1", 0.5},  {Doubler::kGain, "-15", 0.25},
        {Doubler::kGain, "15 dB", {}}, {Doubler::kGain, "", {}},   {Doubler::kGain, "inf", {}},
        {Doubler::kMode, "hot", {}},  {Doubler::kFrequency, "250", 0.0},
        {Doubler::kGain, "+15", 0.75}, {Doubler::kMode, "+1", 0.5}, {Doubler::kGain, "+-15", {}},
        {Doubler::kGain, "++15", {}},  {Doubler::kGain, "+", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core.NormalizedFromText(c.param, c.text), c.normalized) << c.text;
}

TEST_F(WrapperCoreTest, AStateIsReadWholeOrNotAtAll)
{
    plugin.GetParam(Doubler::kGain)->Set(6.0);
    // end is 12 on success, and trailing is the count of format bytes expected after the state.
    // Three present against four expected fails the whole read and keeps 6.0.
    const struct
    {
        const char* name;
        iplug::IByteChunk chunk;
        int trailing;
        int end;
        double gain;
    } cases[] = {
        {"whole", StateWithGain(-3.0), 0, 12, -3.0},
        {"whole with the format's bytes behind", StateWithGain(-3.0, 4), 4, 12, -3.0},
        {"the format's bytes missing", StateWithGain(-3.0, 3), 4, -1, 6.0},
        {"refused by the plug-in", StateWithGain(std::numeric_limits<double>::infinity()), 0, -1, 6.0},
        {"cut in the state", [] {
             iplug::IByteChunk chunk;
             // The length says 8, but only four bytes follow, so reading the gain fails.
             chunk.PutInt32(8);
             chunk.PutInt32(0);
             return chunk;
         }(), 0, -1, 6.0},
        {"empty", iplug::IByteChunk(), 0, -1, 6.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Resetting the gain each time means every failure is compared against 6.0, not against an
        // earlier success.
        plugin.GetParam(Doubler::kGain)->Set(6.0);
        events.clear();
        EXPECT_EQ(core.ReadHostState(c.chunk, 0, c.trailing), c.end);
        EXPECT_EQ(plugin.GetParam(Doubler::kGain)->Value(), c.gain);
        // A failed read must leave no trace: no apply event and no stored preset.
        if (c.end < 0)
        {
            EXPECT_TRUE(events.empty());
            EXPECT_FALSE(plugin.GetPreset(0).filled);
        }
    }
}

// Three channels of input, two connected outputs, blocks in slices of 4.
class WrapperCoreRenderTest : public WrapperCoreTest
{
protected:
    WrapperCoreRenderTest()
    {
        // A slice of four frames means a 10-frame host block runs as 4, 4 and 2.
        core.SetUpProcessing(48000.0, 2, 4);
        for (int i = 0; i < 10; ++i)
        {
            left[i] = i + 1.0;
            right[i] = -(i + 1.0);
        }
        events.clear();
    }
    float left[10];
    float right[10];
    const float* inputs[2] = {left, right};
};

TEST_F(WrapperCoreRenderTest, HostBlocksRunInSlicesWithTheAutomationFirst)
{
    float outLeft[10] = {};
    float outRight[10] = {};
    float* outputs[] = {outLeft, outRight};
    const iplug::HostParamChange automation[] = {{Doubler::kMode, 1.0, 0}};
    // The automation point at frame 0 sets Mode to Hot before the first slice, so its apply event
    // comes before every block.
    core.Render(inputs, 2, outputs, 2, 10, 2, Mode::kReplace, automation);
    EXPECT_THAT(events, ElementsAre("apply 1=Hot", "block 4 2", "block 4 2", "block 2 2"));
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(outLeft[i], 2.0f * left[i]) << i;
        EXPECT_EQ(outRight[i], 2.0f * right[i]) << i;
    }

    // Adding to what the outputs hold, and leaving them alone.
    core.Render(inputs, 2, outputs, 2, 10, 2, Mode::kAccumulate);
    // outLeft[9] held 2 * 10 = 20 from the first render, and accumulating adds another 20.
    EXPECT_EQ(outLeft[9], 40.0f);
    core.Render(inputs, 2, outputs, 2, 10, 2, Mode::kDiscard);
    // Discard leaves the 40 in place.
    EXPECT_EQ(outLeft[9], 40.0f);
}

TEST_F(WrapperCoreRenderTest, MissingChannelsReadSilenceAndMonoRunsOneChannel)
{
    double outLeft[10];
    double outRight[10];
    std::fill_n(outRight, 10, 9.0);
    double* outputs[] = {outLeft, outRight};
    const double in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const double* monoInputs[] = {in};
    // With one channel in and out, the block reports one connected output and the second output
    // keeps its 9.0.
    core.Render(monoInputs, 1, outputs, 1, 10, 1, Mode::kReplace);
    EXPECT_EQ(events.front(), "block 4 1");
    // in[9] is 10, doubled.
    EXPECT_EQ(outLeft[9], 20.0);
    EXPECT_EQ(outRight[9], 9.0);

    const double* noInputs[] = {nullptr, nullptr};
    // Null input pointers read as silence, so replacing writes zeros.
    core.Render(noInputs, 2, outputs, 2, 10, 2, Mode::kReplace);
    EXPECT_EQ(outLeft[0], 0.0);
    EXPECT_EQ(outRight[0], 0.0);
}

TEST_F(WrapperCoreTest, NothingRunsBeforeSetUpAndReplacingOutputsAreSilent)
{
    float in[3] = {1, 2, 3};
    float out[3] = {5, 5, 5};
    const float* inputs[] = {in, in};
    float* outputs[] = {out, nullptr};
    // Before set-up, accumulating leaves the outputs at 5 while replacing zeroes them.
    core.Render(inputs, 2, outputs, 2, 3, 2, Mode::kAccumulate);
    EXPECT_THAT(out, ElementsAre(5.0f, 5.0f, 5.0f));
    core.Render(inputs, 2, outputs, 2, 3, 2, Mode::kReplace);
    EXPECT_THAT(out, ElementsAre(0.0f, 0.0f, 0.0f));
    // Neither call ran a block.
    EXPECT_TRUE(events.empty());
}

// Only the last set-up counts: after a refused one nothing runs, and the
// plug-in keeps the rate it took last, until the host sets up one it takes.
TEST_F(WrapperCoreTest, NothingRunsAfterARefusedSetUpUntilATakenOne)
{
    // 4000 is under the plug-in's 8000 minimum, so it is refused and the rate stays 44100. A slice
    // of 0 is taken but leaves no room for a frame, so nothing runs until the slice of 8.
    const struct
    {
        const char* name;
        double rate;
        int slice;
        bool taken;
        bool runs;
        double pluginRate;
    } steps[] = {
        {"taken", 44100.0, 4, true, true, 44100.0},
        {"refused", 4000.0, 4, false, false, 44100.0},
        {"taken again", 96000.0, 4, true, true, 96000.0},
        {"taken without room for a frame", 48000.0, 0, true, false, 48000.0},
        {"taken with room", 48000.0, 8, true, true, 48000.0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(core.SetUpProcessing(step.rate, 2, step.slice), step.taken);
        EXPECT_EQ(core.IsSetUp(), step.runs);
        EXPECT_EQ(plugin.GetSampleRate(), step.pluginRate);
        events.clear();
        const float in[3] = {1, 2, 3};
        float out[3] = {5, 5, 5};
        const float* inputs[] = {in, in};
        float* outputs[] = {out, nullptr};
        core.Render(inputs, 2, outputs, 2, 3, 1, Mode::kReplace);
        EXPECT_EQ(events.empty(), !step.runs);
        // When blocks run, in[2] = 3 doubles to 6; otherwise replacing writes silence.
        EXPECT_EQ(out[2], step.runs ? 6.0f : 0.0f);
    }
}

TEST_F(WrapperCoreTest, TheHostsIdleCallsWakeTheTimersOnTheirThread)
{
    // WakeTimers is called about every millisecond for 120 ms. The test expects one to three
    // ticks, all on the calling thread, so the idle tick runs far less often than it is woken.
    const auto end = std::chrono::steady_clock::now() + 120ms;
    while (std::chrono::steady_clock::now() < end)
    {
        core.WakeTimers();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(plugin.ticks.size(), 1u);
    EXPECT_LE(plugin.ticks.size(), 3u);
    for (const std::thread::id thread : plugin.ticks)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(WrapperCoreTest, TheEditorOpensOnceAndClosesWithItsSizeRequester)
{
    // A scale of 2 turns the 800 x 600 editor into the 1600 x 1200 request.
    webview::RecordingWebViewFactory window(192);
    std::vector<std::string> requests;
    ASSERT_TRUE(core.OpenEditor(window, [&](int w, int h) {
        requests.push_back(std::to_string(w) + "x" + std::to_string(h));
    }));
    // A second open while one is open fails and makes no new request.
    EXPECT_FALSE(core.OpenEditor(window, nullptr));
    EXPECT_THAT(requests, ElementsAre("1600x1200"));
    core.CloseEditor();
    EXPECT_FALSE(window.IsLive(window.Last()));
    // After the close, this resize no longer reaches the requester that belonged to the closed
    // editor.
    plugin.EditorResize(400, 300);
    EXPECT_THAT(requests, ElementsAre("1600x1200"));
}

// Each opening at a scale takes the same size: the size in the plug-in's own
// units (what the window last had, over its scale) within its limits in those
// units, times the new window's scale.
TEST_F(WrapperCoreTest, EachOpeningAtAScaleTakesTheSameSize)
{
    using Bounds = webview::RecordingWebView::Bounds;
    // Trace: at 144 DPI (scale 1.5) the 800 x 600 size is 1200 x 900. The resize to 1500 x 1125 is
    // 1000 x 750 in own units, so the next opening at 192 DPI is 2000 x 1500. Its 4000 x 3000 is
    // 2000 x 1500 in own units, clamped to 1600 x 1200, which gives 3200 x 2400. Later, 200 x 100
    // at 96 DPI is clamped up to 400 x 300, and at 1.25 that becomes 500 x 375.
    const struct
    {
        unsigned dpi;
        int width;
        int height;
        Bounds webView;
        int resizedWidth; // the editor's own resize while open, if any
        int resizedHeight;
    } openings[] = {
        {192, 1600, 1200, {0, 0, 800, 600, 2.0f}, 0, 0},
        {192, 1600, 1200, {0, 0, 800, 600, 2.0f}, 0, 0},
        {192, 1600, 1200, {0, 0, 800, 600, 2.0f}, 0, 0},
        {96, 800, 600, {0, 0, 800, 600, 1.0f}, 0, 0},
        {144, 1200, 900, {0, 0, 800, 600, 1.5f}, 1500, 1125},
        {192, 2000, 1500, {0, 0, 1000, 750, 2.0f}, 4000, 3000},
        // 2000 x 1500 in its own units is past its largest size.
        {192, 3200, 2400, {0, 0, 1600, 1200, 2.0f}, 0, 0},
        {96, 1600, 1200, {0, 0, 1600, 1200, 1.0f}, 200, 100},
        {120, 500, 375, {0, 0, 400, 300, 1.25f}, 0, 0},
    };
    std::vector<std::string> requests;
    for (const auto& opening : openings)
    {
        SCOPED_TRACE(opening.dpi);
        webview::RecordingWebViewFactory window(opening.dpi);
        ASSERT_TRUE(core.OpenEditor(window, [&](int w, int h) {
            requests.push_back(std::to_string(w) + "x" + std::to_string(h));
        }));
        EXPECT_EQ(plugin.GetEditorWidth(), opening.width);
        EXPECT_EQ(plugin.GetEditorHeight(), opening.height);
        EXPECT_THAT(window.Last().bounds, ElementsAre(opening.webView));
        // The resize is passed to the requester as given, and it sets the size the next opening
        // starts from.
        if (opening.resizedWidth > 0)
            plugin.EditorResize(opening.resizedWidth, opening.resizedHeight);
        core.CloseEditor();
    }
    EXPECT_THAT(requests, ElementsAre("1600x1200", "800x600", "1200x900", "1500x1125", "2000x1500", "4000x3000",
                                      "3200x2400", "1600x1200", "200x100", "500x375"));
}

} // namespace
