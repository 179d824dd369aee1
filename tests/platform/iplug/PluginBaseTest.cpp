/*
 * Tests the plug-in base class through RecordingPlugin, which logs each hook as an Event, together
 * with a host and a page that record what they receive. The tests cover the hook order during
 * initialisation, host detection by name, how the configuration is read, notifications to the host
 * and the page, the default preset and preparation for processing. They also cover host blocks:
 * automation applied on the audio thread, subnormals flushed only inside the block, and the idle
 * timer registered on the host's loop.
 */
#include "platform/iplug/Plugin.h"

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/iplug/MainThreadEntry.h"
#include "tests/platform/RecordingRunLoop.h"

namespace {

using namespace iplug;
using ::testing::ElementsAre;

// minWidth exceeds maxWidth here; ConfigurationIsReadAndOrdered expects the getters to return the
// two swapped.
constexpr Config kTestConfig{
    .nParams = 3,
    .nPresets = 1,
    .channelIO = "1-1 2-2",
    .pluginName = "Test",
    .latency = 7,
    .minWidth = 900,
    .maxWidth = 400,
    .minHeight = 300,
    .maxHeight = 1200,
};

// source holds the change source, or -1 for apply; reset events carry the block size and rate, and
// block events carry nFrames and the connected outputs.
struct Event
{
    std::string what;
    int index;
    int source;
    // The defaulted equality and operator<< let ElementsAre compare events and print them on
    // failure.
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    return os << e.what << '(' << e.index << ',' << e.source << ')';
}

// What the thread's floating-point mode makes of subnormal numbers: half the
// smallest normal double as a result, and a subnormal operand times one.
struct SubnormalResults
{
    double halfOfSmallestNormal = -1.0;
    double subnormalTimesOne = -1.0;
};

// volatile keeps the compiler from folding the arithmetic, so it runs under the calling thread's
// floating-point mode.
SubnormalResults SubnormalArithmetic()
{
    volatile double smallestNormal = std::numeric_limits<double>::min();
    // Four times the smallest subnormal is still subnormal; multiplying by one keeps it unless
    // subnormal operands are flushed.
    volatile double subnormal = std::numeric_limits<double>::denorm_min() * 4.0;
    volatile double one = 1.0;
    return {smallestNormal * 0.5, subnormal * one};
}

// Records every hook the framework runs.
class RecordingPlugin : public Plugin
{
public:
    RecordingPlugin() : Plugin(InstanceInfo(), kTestConfig)
    {
        GetParam(0)->InitBool("On", true);
        GetParam(1)->InitGain("Gain", 0, -30, 30, 0.1);
        GetParam(2)->InitFrequency("Freq", 1000, 250, 5000, 1);
    }

    void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) override
    {
        events.push_back({"change", paramIdx, source});
        // Forwards to the base class after recording, so whatever the base does is recorded after
        // this entry.
        Plugin::OnParamChange(paramIdx, source, sampleOffset);
    }
    void ApplyParamChange(int paramIdx) override
    {
        events.push_back({"apply", paramIdx, -1});
        callbackThreadSeenByHook = IsAudioCallbackThread();
    }
    void UpdateEditorForParam(int paramIdx, ParamChangeSource source) override
    {
        events.push_back({"editor", paramIdx, source});
    }
    void RunIdleTick() override { ++ticks; }
    void ResetDsp() override { events.push_back({"reset", GetBlockSize(), static_cast<int>(GetSampleRate())}); }
    void ProcessBlock(double**, double**, int nFrames) override
    {
        events.push_back({"block", nFrames, ConnectedOutputChannels()});
        callbackThreadSeenByBlock = IsAudioCallbackThread();
        subnormalsInBlock = SubnormalArithmetic();
    }
    // The state is the gain as a 32-bit integer, which the preset test reads back.
    bool WriteStateChunk(IByteChunk& chunk) override
    {
        chunk.PutInt32(static_cast<int32_t>(GetParam(1)->Value()));
        return true;
    }

    std::vector<Event> events;
    int ticks = 0;
    bool callbackThreadSeenByHook = false;
    bool callbackThreadSeenByBlock = false;
    SubnormalResults subnormalsInBlock;
};

class RecordingHost : public IHostNotifier
{
public:
    void ParamChangedByPlugin(int paramIdx, double normalized) override
    {
        params.push_back({paramIdx, normalized});
    }
    void LatencyChanged(int samples) override { latencies.push_back(samples); }

    std::vector<std::pair<int, double>> params;
    std::vector<int> latencies;
};

class RecordingPage : public IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override { scripts.push_back(script); }
    std::vector<std::string> scripts;
};

TEST(PluginBase, InitialisationRunsBothHooksForEveryParameterInOrder)
{
    RecordingPlugin plugin;
    plugin.Initialise("Some Host");
    const int reset = kSourceReset;
    EXPECT_THAT(plugin.events,
                ElementsAre(Event{"change", 0, reset}, Event{"apply", 0, -1}, Event{"editor", 0, reset},
                            Event{"change", 1, reset}, Event{"apply", 1, -1}, Event{"editor", 1, reset},
                            Event{"change", 2, reset}, Event{"apply", 2, -1}, Event{"editor", 2, reset}));
    // A host name that is not recognised gives kHostUnknown.
    EXPECT_EQ(plugin.GetHost(), kHostUnknown);
}

TEST(PluginBase, HostIsIdentifiedByNameWhateverTheCase)
{
    RecordingPlugin plugin;
    plugin.Initialise("LOGIC Pro X");
    EXPECT_EQ(plugin.GetHost(), kHostLogic);
}

TEST(PluginBase, ConfigurationIsReadAndOrdered)
{
    RecordingPlugin plugin;
    EXPECT_EQ(plugin.GetMinWidth(), 400);
    EXPECT_EQ(plugin.GetMaxWidth(), 900);
    EXPECT_EQ(plugin.GetMinHeight(), 300);
    EXPECT_EQ(plugin.GetMaxHeight(), 1200);
    // "1-1 2-2" gives two input-output pairs, so there are at most 2 output channels.
    EXPECT_THAT(plugin.GetChannelIO(), ElementsAre(ChannelIO{1, 1}, ChannelIO{2, 2}));
    EXPECT_EQ(plugin.MaxNOutputChannels(), 2);
    EXPECT_EQ(plugin.GetLatency(), 7);
    // Before preparation the rate reads 48000 and the block size 0.
    EXPECT_EQ(plugin.GetSampleRate(), 48000.0);
    EXPECT_EQ(plugin.GetBlockSize(), 0);
    EXPECT_EQ(plugin.GetTailSize(), 0);
}

TEST(PluginBase, ChangeByThePluginTellsTheHostThenRunsTheHook)
{
    RecordingPlugin plugin;
    RecordingHost host;
    plugin.SetHostNotifier(&host);
    // 0.7 on -30 to 30 gives -30 + 60 × 0.7 = 12 dB; the host gets the normalised value, and no
    // editor event follows.
    plugin.SetParamNormalizedAndNotify(1, 0.7);
    EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), 12.0);
    ASSERT_EQ(host.params.size(), 1u);
    EXPECT_EQ(host.params[0].first, 1);
    EXPECT_DOUBLE_EQ(host.params[0].second, 0.7);
    EXPECT_THAT(plugin.events, ElementsAre(Event{"change", 1, kSourceEditor}, Event{"apply", 1, -1}));
}

TEST(PluginBase, LatencyIsReportedEvenWhenUnchanged)
{
    RecordingPlugin plugin;
    RecordingHost host;
    plugin.SetHostNotifier(&host);
    plugin.SetLatencyAndNotifyHost(5);
    plugin.SetLatencyAndNotifyHost(5);
    EXPECT_EQ(plugin.GetLatency(), 5);
    // The host is told on both calls, even though the second value is unchanged.
    EXPECT_THAT(host.latencies, ElementsAre(5, 5));
}

TEST(PluginBase, ParamValuesReachOnlyALoadedPage)
{
    RecordingPlugin plugin;
    RecordingPage page;
    // The page is called directly inside a main-thread entry.
    const iplug::MainThreadEntry entry(plugin);
    plugin.SendParamValueToEditor(1, 3.0, false); // no page: dropped
    plugin.AttachPage(&page);
    // 3 dB normalises to (3 + 30) / 60 = 0.55.
    plugin.SendParamValueToEditor(1, 3.0, false);
    // The true flag passes 0.25 through as an already normalised value.
    plugin.SendParamValueToEditor(2, 0.25, true);
    plugin.SendParamValueToEditor(0, 0.4, false); // stepped to 0 before normalising
    plugin.DetachPage();
    plugin.SendParamValueToEditor(1, 3.0, false);
    EXPECT_THAT(page.scripts, ElementsAre("SPVFD(1, 0.550000)", "SPVFD(2, 0.250000)", "SPVFD(0, 0.000000)"));
}

TEST(PluginBase, DefaultPresetFillsTheSingleSlotOnce)
{
    RecordingPlugin plugin;
    plugin.GetParam(1)->Set(-4);
    // The slot is filled from WriteStateChunk with -4; the second call, with value 9 and name
    // "Later", changes neither the state nor the name.
    plugin.StoreDefaultPreset();
    plugin.GetParam(1)->Set(9);
    plugin.StoreDefaultPreset("Later");
    ASSERT_EQ(plugin.NPresets(), 1);
    const auto& preset = plugin.GetPreset(0);
    EXPECT_TRUE(preset.filled);
    EXPECT_EQ(preset.name, "Empty");
    int32_t stored = 0;
    EXPECT_EQ(preset.state.GetInt32(stored, 0), 4);
    EXPECT_EQ(stored, -4);
}

TEST(PluginBase, PreparingStoresRateAndBlockSizeThenResets)
{
    RecordingPlugin plugin;
    EXPECT_FALSE(plugin.IsProcessingPrepared());
    plugin.PrepareProcessing(44100.0, 256);
    EXPECT_TRUE(plugin.IsProcessingPrepared());
    // Preparing logs one reset event, which carries the new block size and rate.
    EXPECT_THAT(plugin.events, ElementsAre(Event{"reset", 256, 44100}));
}

TEST(PluginBase, HostBlockAppliesAutomationOnTheAudioThreadBeforeProcessing)
{
    RecordingPlugin plugin;
    plugin.PrepareProcessing(48000.0, 64);
    plugin.events.clear();
    // Each change is an index, a normalised value and a sample offset; index 7 lies past the three
    // parameters and is skipped, and the rest apply in the given order before the block.
    const HostParamChange automation[] = {{1, 0.25, 3}, {7, 0.5, 0}, {0, 0.0, 9}};
    std::thread audio([&] { plugin.ProcessHostBlock(nullptr, nullptr, 64, 5, automation); });
    audio.join();
    EXPECT_THAT(plugin.events,
                ElementsAre(Event{"change", 1, kSourceHost}, Event{"apply", 1, -1}, Event{"change", 0, kSourceHost},
                            Event{"apply", 0, -1}, Event{"block", 64, 2}));
    // 0.25 on -30 to 30 gives -15 dB.
    EXPECT_DOUBLE_EQ(plugin.GetParam(1)->Value(), -15.0);
    EXPECT_EQ(plugin.GetParam(0)->Value(), 0.0);
    EXPECT_TRUE(plugin.callbackThreadSeenByHook);
    EXPECT_TRUE(plugin.callbackThreadSeenByBlock);
    // Once the host block has returned on its own thread, the test thread is not the audio
    // callback thread.
    EXPECT_FALSE(plugin.IsAudioCallbackThread());
}

TEST(PluginBase, HostBlockFlushesSubnormalsToZeroAndRestoresTheHostsMode)
{
    RecordingPlugin plugin;
    plugin.PrepareProcessing(48000.0, 64);
    SubnormalResults afterBlock;
    std::thread audio([&] {
        plugin.ProcessHostBlock(nullptr, nullptr, 64, 2);
        afterBlock = SubnormalArithmetic();
    });
    audio.join();
    // Inside the block, subnormal results and operands both become zero.
    EXPECT_EQ(plugin.subnormalsInBlock.halfOfSmallestNormal, 0.0);
    EXPECT_EQ(plugin.subnormalsInBlock.subnormalTimesOne, 0.0);
    // After the block, the same thread produces subnormals again, so the host's mode was restored.
    EXPECT_EQ(afterBlock.halfOfSmallestNormal, std::numeric_limits<double>::min() / 2);
    EXPECT_EQ(afterBlock.subnormalTimesOne, std::numeric_limits<double>::denorm_min() * 4);
}

TEST(PluginBase, IdleTimerRunsTheIdleTickEveryFiftyMillisecondsOnTheHostsLoop)
{
    RecordingRunLoop loop;
    auto plugin = std::make_unique<RecordingPlugin>();
    IdleTimer& timer = plugin->GetIdleTimer();
    timer.onTimer(); // without a loop, ticks come from whoever calls the entry
    EXPECT_EQ(plugin->ticks, 1);

    timer.RunOn(&loop);
    ASSERT_EQ(loop.timers.size(), 1u);
    // The timer itself is registered as the handler, with a 50 ms interval.
    EXPECT_EQ(loop.timers[0].first, static_cast<vst3::ITimerHandler*>(&timer));
    EXPECT_EQ(loop.timers[0].second, 50u);
    loop.FireAll();
    EXPECT_EQ(plugin->ticks, 2);

    // Destroying the plug-in removes its timer from the loop.
    plugin.reset();
    EXPECT_TRUE(loop.timers.empty()); // a destroyed instance is never ticked
}

} // namespace
