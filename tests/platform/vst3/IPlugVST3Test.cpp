/*
 * Tests IPlugVST3, which presents an iplug::Plugin to a VST3 host as component, processor and
 * controller in one reference-counted object. DoublerPlugin doubles its input in place, logs
 * applies, resets and blocks to a shared events list, and changes its latency with Mode.
 * RecordingHandler records the host calls it receives and lends out a recording run loop. The
 * fixture initialises the wrapper with the handler as both host application and component handler.
 * Setup arranges buses, sets up processing and activates it, and then Process feeds one block.
 * Changes made on the audio thread reach the host later, through the run loop or the next
 * main-thread call.
 */
#include "platform/iplug/IPlugVST3.h"
#include "platform/iplug/MainThreadEntry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/ParameterChanges.h"
#include "platform/vst3/Utf16.h"
#include "tests/platform/RecordingRunLoop.h"
#include "tests/ChannelBlock.h"
#include "tests/UnownedObject.h"
#include "tests/platform/vst3/OneBusBlock.h"

namespace {

using iplug::IPlugVST3;
using ::testing::ElementsAre;

constexpr const char* kModeTexts[] = {"Clean", "Warm", "Hot"};

constexpr iplug::Config kTestConfig{
    .nParams = 3,
    .nPresets = 1,
    .channelIO = "1-1 2-2",
    .pluginName = "Doubler",
    .latency = 0,
    .doesStateChunks = true,
};

// Doubles its input, and reports a latency of three samples per "Mode" step.
// Its state is [8][the gain as a double].
class DoublerPlugin final : public iplug::Plugin
{
public:
    enum
    {
        kGain,
        kMode,
        kFrequency
    };

    explicit DoublerPlugin(std::vector<std::string>& events)
        : Plugin(iplug::InstanceInfo(), kTestConfig), events(events)
    {
        GetParam(kGain)->InitGain("Gain", 0, -30, 30, 0.1);
        GetParam(kMode)->InitEnum("Mode", 0, kModeTexts);
        GetParam(kFrequency)->InitFrequency("Frequency", 1000, 250, 5000, 1);
    }
    ~DoublerPlugin() override { events.push_back("destroyed"); }

    void ApplyParamChange(int paramIdx) override
    {
        events.push_back("apply " + std::to_string(paramIdx) + "=" +
                         GetParam(paramIdx)->GetDisplayText(GetParam(paramIdx)->Value()));
        // Mode's plain values 0, 1 and 2 give latencies of 0, 3 and 6 samples.
        if (paramIdx == kMode)
            SetLatencyAndNotifyHost(3 * static_cast<int>(GetParam(kMode)->Value()));
    }
    void ResetDsp() override
    {
        // This logs the set-up rate and maximum block, for example "reset 44100 64".
        events.push_back("reset " + std::to_string(static_cast<int>(GetSampleRate())) + " " +
                         std::to_string(GetBlockSize()));
    }
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        events.push_back("block " + std::to_string(nFrames) + " " +
                         std::to_string(ConnectedOutputChannels()));
        // This hook lets a test run plug-in code on whichever thread is processing.
        if (duringBlock)
            duringBlock();
        // The doubling is done inside the inputs, yet HostInputStaysUntouched expects the host's
        // buffers unchanged.
        for (int c = 0; c < ConnectedOutputChannels(); ++c)
        {
            for (int i = 0; i < nFrames; ++i)
            {
                inputs[c][i] *= 2.0; // like a plug-in that works in place on its inputs
                outputs[c][i] = inputs[c][i];
            }
        }
    }
    // The state test expects sixteen bytes: this twelve-byte chunk followed by a four-byte bypass
    // word.
    bool WriteStateChunk(iplug::IByteChunk& chunk) override
    {
        const double gain = GetParam(kGain)->Value();
        chunk.PutInt32(8);
        chunk.PutBytes(&gain, 8);
        return true;
    }
    int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos) override
    {
        int32_t length = 0;
        double gain = 0;
        // With no length word to read, the reader reports -1.
        if (chunk.GetInt32(length, startPos) < 0)
            return -1;
        // Only a gain of eight bytes is a state; the end of anything else
        // is still reported, as a reader may.
        if (length != 8)
        {
            NoteStateReadFailed();
            // For example, a length of 4 read from 0 reports an end of 8.
            return startPos + 4 + length;
        }
        // A result above zero means the eight gain bytes were there; otherwise the end is still
        // reported.
        if (chunk.GetBytes(&gain, 8, startPos + 4) > 0)
            GetParam(kGain)->Set(gain);
        return startPos + 4 + length;
    }

    std::vector<std::string>& events;
    std::function<void()> duringBlock;
};

class RecordingHandler : public UnownedObject<vst3::IComponentHandler, vst3::IHostApplication>
{
public:
    // The host's run loop is reached through its application object.
    vst3::tresult queryInterface(const vst3::TUID& iid, void** object) override
    {
        // The run loop is a separate object, so queries for it are passed on to it.
        if (iid == vst3::IRunLoop::iid)
            return runLoop.queryInterface(iid, object);
        return UnownedObject::queryInterface(iid, object);
    }
    vst3::tresult beginEdit(vst3::ParamID id) override { return Note("begin", id); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override
    {
        // Keeping four characters of the value text makes 0.75 appear as "0.75".
        return Note("perform " + std::to_string(value).substr(0, 4), id);
    }
    vst3::tresult endEdit(vst3::ParamID id) override { return Note("end", id); }
    vst3::tresult restartComponent(vst3::int32 flags) override
    {
        // The flags are logged as a number, and the latency tests expect 8.
        return Note("restart", static_cast<vst3::uint32>(flags));
    }
    vst3::tresult getName(vst3::String128 name) override
    {
        vst3::CopyToString128("Test Host", name);
        return vst3::kResultOk;
    }

    vst3::tresult Note(const std::string& what, vst3::uint32 value)
    {
        calls.push_back(what + " " + std::to_string(value));
        return vst3::kResultOk;
    }
    std::vector<std::string> calls;
    // Timers the wrapper registers through the host end up here, and tests fire them by hand.
    RecordingRunLoop runLoop;
};

class RecordingPage : public iplug::IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override { scripts.push_back(script); }
    std::vector<std::string> scripts;
};

class IPlugVST3Test : public ::testing::Test
{
protected:
    IPlugVST3Test()
    {
        auto owned = std::make_unique<DoublerPlugin>(events);
        plugin = owned.get();
        // The wrapper owns the plug-in; plugin stays a non-owning pointer for assertions.
        wrapper = new IPlugVST3(std::move(owned));
        // initialize runs the initial apply pass, which the clear below removes so each test
        // starts with no events.
        wrapper->initialize(static_cast<vst3::IHostApplication*>(&handler));
        wrapper->setComponentHandler(&handler);
        events.clear();
    }
    ~IPlugVST3Test() override
    {
        wrapper->terminate();
        // This releases the creator's reference through the IComponent base.
        static_cast<vst3::IComponent*>(wrapper)->release();
    }

    void Setup(int channels, int maxBlock, double rate = 44100.0)
    {
        // Mono is used for one channel and stereo otherwise, on one input and one output bus.
        vst3::SpeakerArrangement arrangement =
            channels == 1 ? vst3::SpeakerArr::kMono : vst3::SpeakerArr::kStereo;
        ASSERT_EQ(wrapper->setBusArrangements(&arrangement, 1, &arrangement, 1), vst3::kResultTrue);
        // kSample64 matches the double buffers Process builds; 32-bit blocks are refused.
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, maxBlock, rate};
        ASSERT_EQ(wrapper->setupProcessing(setup), vst3::kResultOk);
        wrapper->setActive(true);
        wrapper->setProcessing(true);
    }

    // Processes one block of a stereo signal; returns the output.
    std::vector<std::vector<double>> Process(std::vector<std::vector<double>> input,
                                             vst3::ParameterChanges* changes = nullptr)
    {
        const int frames = static_cast<int>(input[0].size());
        std::vector<std::vector<double>> output(input.size(),
                                                std::vector<double>(static_cast<size_t>(frames)));
        std::vector<double*> in = ChannelPointers(input);
        std::vector<double*> out = ChannelPointers(output);
        OneBusBlock block(in.data(), out.data(), static_cast<int>(input.size()), frames);
        block.data.inputParameterChanges = changes;
        EXPECT_EQ(wrapper->process(block.data), vst3::kResultOk);
        // Kept so a test can check that the plug-in's in-place writes did not reach the host's
        // input.
        lastInput = input;
        return output;
    }

    std::vector<std::string> events;
    DoublerPlugin* plugin = nullptr;
    IPlugVST3* wrapper = nullptr;
    RecordingHandler handler;
    std::vector<std::vector<double>> lastInput;
};

TEST_F(IPlugVST3Test, ParametersBehindTheBypass)
{
    // There are four parameters: the plug-in's three, plus the bypass, which is listed first with
    // id 65536.
    ASSERT_EQ(wrapper->getParameterCount(), 4);
    struct Expected
    {
        vst3::ParamID id;
        const char* title;
        const char* units;
        vst3::int32 stepCount;
        double defaultNormalized;
        vst3::int32 flags;
    };
    // Frequency is logarithmic over 250..5000, so its default 1000 sits at log(1000/250) /
    // log(5000/250) = log 4 / log 20.
    const Expected expected[] = {
        {65536, "Bypass", "", 1, 0.0,
         vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass | vst3::ParameterInfo::kIsList},
        {0, "Gain", "dB", 0, 0.5, vst3::ParameterInfo::kCanAutomate},
        {1, "Mode", "", 2, 0.0, vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsList},
        {2, "Frequency", "Hz", 0, std::log(4.0) / std::log(20.0), vst3::ParameterInfo::kCanAutomate},
    };
    for (int i = 0; i < 4; ++i)
    {
        vst3::ParameterInfo info{};
        ASSERT_EQ(wrapper->getParameterInfo(i, info), vst3::kResultOk);
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_EQ(vst3::String128ToUtf8(info.title), expected[i].title);
        EXPECT_EQ(vst3::String128ToUtf8(info.units), expected[i].units);
        EXPECT_EQ(info.stepCount, expected[i].stepCount);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, expected[i].defaultNormalized);
        EXPECT_EQ(info.flags, expected[i].flags);
        EXPECT_EQ(info.unitId, vst3::kRootUnitId);
    }
    vst3::ParameterInfo info{};
    EXPECT_EQ(wrapper->getParameterInfo(4, info), vst3::kInvalidArgument);
}

TEST_F(IPlugVST3Test, ValueTextsAndConversions)
{
    struct Case
    {
        vst3::ParamID id;
        double normalized;
        const char* text;
    };
    // Gain 0.75 of -30..30 shows 15.0. Mode 0.74 rounds to the middle step, Warm. The bypass shows
    // off or on.
    const Case cases[] = {
        {0, 0.5, "0.0"}, {0, 0.75, "15.0"}, {0, 0.0, "-30.0"}, {1, 0.5, "Warm"},    {1, 0.74, "Warm"},
        {1, 1.0, "Hot"}, {2, 0.0, "250"},   {2, 1.0, "5000"},  {65536, 0.0, "off"}, {65536, 1.0, "on"},
    };
    for (const Case& c : cases)
    {
        vst3::String128 text{};
        ASSERT_EQ(wrapper->getParamStringByValue(c.id, c.normalized, text), vst3::kResultOk);
        EXPECT_EQ(vst3::String128ToUtf8(text), c.text) << c.id << " " << c.normalized;
    }

    struct Parse
    {
        vst3::ParamID id;
        const char* text;
        vst3::tresult result;
        double normalized;
    };
    // Texts a parameter does not know give kResultFalse, including "hot" in lower case.
    const Parse parses[] = {
        {1, "Hot", vst3::kResultOk, 1.0},  {1, "Warm", vst3::kResultOk, 0.5},
        {1, "1", vst3::kResultOk, 0.5},    {1, "hot", vst3::kResultFalse, 0},
        {0, "-15", vst3::kResultOk, 0.25}, {0, "loud", vst3::kResultFalse, 0},
        {65536, "on", vst3::kResultOk, 1}, {65536, "yes", vst3::kResultFalse, 0},
    };
    for (const Parse& p : parses)
    {
        double normalized = -1;
        const std::u16string text = vst3::Utf8ToUtf16(p.text);
        EXPECT_EQ(wrapper->getParamValueByString(p.id, text.c_str(), normalized), p.result) << p.text;
        if (p.result == vst3::kResultOk)
        {
            EXPECT_DOUBLE_EQ(normalized, p.normalized) << p.text;
        }
    }
    // With the log mapping, 0.5 gives 250 * 20^0.5.
    EXPECT_DOUBLE_EQ(wrapper->normalizedParamToPlain(2, 0.5), 250 * std::sqrt(20.0));
    // 0.74 across Mode's two steps rounds to step 1.
    EXPECT_DOUBLE_EQ(wrapper->normalizedParamToPlain(1, 0.74), 1.0);
    // 45 is above Gain's maximum of 30 and comes back as 1.0.
    EXPECT_DOUBLE_EQ(wrapper->plainParamToNormalized(0, 45), 1.0);
    vst3::String128 text{};
    // Id 3 is neither a plug-in parameter nor the bypass.
    EXPECT_EQ(wrapper->getParamStringByValue(3, 0.5, text), vst3::kInvalidArgument);
}

TEST_F(IPlugVST3Test, InitialiseRunsTheInitialPassAndNamesTheHost)
{
    std::vector<std::string> fresh;
    auto* other = new IPlugVST3(std::make_unique<DoublerPlugin>(fresh));
    // Even with no host, each default is applied once in index order.
    other->initialize(nullptr);
    EXPECT_THAT(fresh, ElementsAre("apply 0=0.0", "apply 1=Clean", "apply 2=1000"));
    // Dropping the only reference destroys the plug-in along with the wrapper.
    other->release();
    EXPECT_EQ(fresh.back(), "destroyed");
    // The fixture's host called itself "Test Host"; nothing there says Logic.
    EXPECT_EQ(plugin->GetHost(), iplug::kHostUnknown);
}

TEST_F(IPlugVST3Test, HostIsIdentifiedByTheNameItGives)
{
    class NamedHost : public UnownedObject<vst3::IHostApplication>
    {
    public:
        vst3::tresult getName(vst3::String128 name) override
        {
            vst3::CopyToString128("Logic Pro", name);
            return vst3::kResultOk;
        }
    } logic;
    std::vector<std::string> own;
    auto owned = std::make_unique<DoublerPlugin>(own);
    DoublerPlugin* inner = owned.get();
    auto* other = new IPlugVST3(std::move(owned));
    // The name "Logic Pro" given by getName is what identifies the host.
    other->initialize(&logic);
    EXPECT_EQ(inner->GetHost(), iplug::kHostLogic);
    other->release();
}

TEST_F(IPlugVST3Test, SetUpAndSwitchingOffReset)
{
    Setup(2, 64, 44100.0);
    wrapper->setProcessing(false);
    // Two resets carry the set-up rate and block size: one from Setup and one when processing is
    // switched off.
    EXPECT_THAT(events, ElementsAre("reset 44100 64", "reset 44100 64"));
}

TEST_F(IPlugVST3Test, ChangesArriveBeforeTheBlockWithTheirLastValue)
{
    Setup(2, 64);
    events.clear();
    vst3::ParameterChanges changes;
    // Gain gets two points, and only the last, 0.75 at sample 10, is applied before the block.
    changes.AddPoint(0, 0, 0.25);
    changes.AddPoint(0, 10, 0.75);
    changes.AddPoint(1, 3, 1.0);
    Process({std::vector<double>(16, 0.1), std::vector<double>(16, 0.2)}, &changes);
    EXPECT_THAT(events, ElementsAre("apply 0=15.0", "apply 1=Hot", "block 16 2"));
}

TEST_F(IPlugVST3Test, HostInputStaysUntouched)
{
    Setup(2, 64);
    const std::vector<std::vector<double>> input = {std::vector<double>(8, 0.1),
                                                    std::vector<double>(8, -0.2)};
    const auto output = Process(input);
    EXPECT_EQ(lastInput, input);
    // The outputs are 0.1 and -0.2 doubled, while lastInput is unchanged.
    EXPECT_THAT(output[0], ::testing::Each(0.2));
    EXPECT_THAT(output[1], ::testing::Each(-0.4));
}

TEST_F(IPlugVST3Test, ZeroSampleBlockOnlyDeliversChanges)
{
    Setup(1, 64);
    events.clear();
    vst3::ParameterChanges changes;
    changes.AddPoint(1, 0, 0.5);
    // A default ProcessData carries no samples and no buffers.
    vst3::ProcessData flush;
    flush.inputParameterChanges = &changes;
    EXPECT_EQ(wrapper->process(flush), vst3::kResultOk);
    // No block runs, so the plug-in never sees its outputs disconnected.
    EXPECT_THAT(events, ElementsAre("apply 1=Warm"));
    // Mode 0.5 is step 1, so the latency is 3.
    EXPECT_EQ(wrapper->getLatencySamples(), 3u);
}

TEST_F(IPlugVST3Test, ChannelWithoutABufferCountsAsMissing)
{
    Setup(2, 64);
    std::vector<double> left = {1, 2, 3}, out = {0, 0, 0};
    // The second channel has no buffer on either side; the first is still processed and doubled.
    double* inputs[] = {left.data(), nullptr};
    double* outputs[] = {out.data(), nullptr};
    OneBusBlock block(inputs, outputs, 2, 3);
    EXPECT_EQ(wrapper->process(block.data), vst3::kResultOk);
    EXPECT_THAT(out, ElementsAre(2, 4, 6));
}

TEST_F(IPlugVST3Test, BypassValueThatIsNotANumberReadsAsOff)
{
    wrapper->setParamNormalized(IPlugVST3::kBypassParamId, 1.0);
    // The NaN replaces the earlier 1.0 and reads back as 0.
    wrapper->setParamNormalized(IPlugVST3::kBypassParamId, std::nan(""));
    EXPECT_EQ(wrapper->getParamNormalized(IPlugVST3::kBypassParamId), 0.0);
}

TEST_F(IPlugVST3Test, BlocksBeforeSetUpOrLongerThanAnnouncedAreRefused)
{
    vst3::ProcessData data;
    // Before Setup every block is refused, with or without samples.
    EXPECT_EQ(wrapper->process(data), vst3::kNotInitialized);
    data.numSamples = 8;
    EXPECT_EQ(wrapper->process(data), vst3::kNotInitialized);
    Setup(2, 4);
    // 8 samples is more than the 4 announced in Setup.
    EXPECT_EQ(wrapper->process(data), vst3::kInvalidArgument);
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = 4;
    // 32-bit samples are refused even within the block size.
    EXPECT_EQ(wrapper->process(data), vst3::kInvalidArgument);
    EXPECT_EQ(wrapper->canProcessSampleSize(vst3::kSample32), vst3::kResultFalse);
}

TEST_F(IPlugVST3Test, BusArrangementsFollowTheChannelConfigurations)
{
    struct Case
    {
        vst3::SpeakerArrangement in, out;
        vst3::tresult result;
    };
    // Only mono-to-mono and stereo-to-stereo match "1-1 2-2"; 0x7 is neither of them.
    const Case cases[] = {
        {vst3::SpeakerArr::kMono, vst3::SpeakerArr::kMono, vst3::kResultTrue},
        {vst3::SpeakerArr::kStereo, vst3::SpeakerArr::kStereo, vst3::kResultTrue},
        {vst3::SpeakerArr::kMono, vst3::SpeakerArr::kStereo, vst3::kResultFalse},
        {vst3::SpeakerArr::kStereo, vst3::SpeakerArr::kMono, vst3::kResultFalse},
        {0x7, 0x7, vst3::kResultFalse},
    };
    for (Case c : cases)
        EXPECT_EQ(wrapper->setBusArrangements(&c.in, 1, &c.out, 1), c.result) << c.in << " " << c.out;
}

TEST_F(IPlugVST3Test, BypassPassesTheInputDelayedByTheLatency)
{
    Setup(1, 64);
    vst3::ParameterChanges changes;
    changes.AddPoint(1, 0, 0.5); // latency 3
    changes.AddPoint(IPlugVST3::kBypassParamId, 0, 1.0);
    // With a latency of 3, the bypassed output is three zeros and then the input from 1 onward.
    const auto output = Process({{1, 2, 3, 4, 5, 6}}, &changes);
    EXPECT_THAT(output[0], ElementsAre(0, 0, 0, 1, 2, 3));
    EXPECT_TRUE(wrapper->IsBypassed());
    EXPECT_DOUBLE_EQ(wrapper->getParamNormalized(IPlugVST3::kBypassParamId), 1.0);
    // The delay carries over between blocks, so 4 and 5 from the last block come out next.
    EXPECT_THAT(Process({{7, 8}})[0], ElementsAre(4, 5));
}

TEST_F(IPlugVST3Test, TimersRunOnTheHostsLoopFromInitialiseToTerminate)
{
    ASSERT_EQ(handler.runLoop.timers.size(), 1u);
    // initialize registers one timer with an interval of 50 on the host's run loop.
    EXPECT_EQ(handler.runLoop.timers[0].second, 50u);
    wrapper->terminate();
    // terminate removes the timer, and initialize registers it again.
    EXPECT_TRUE(handler.runLoop.timers.empty());
    wrapper->initialize(static_cast<vst3::IHostApplication*>(&handler));
    EXPECT_EQ(handler.runLoop.timers.size(), 1u);
}

TEST_F(IPlugVST3Test, LatencyChangeOnTheAudioThreadReachesTheHostFromTheRunLoop)
{
    Setup(2, 64);
    vst3::ParameterChanges changes;
    changes.AddPoint(1, 0, 1.0);
    // Mode 1.0 is step 2, a latency of 6, processed on another thread, so the host hears nothing
    // until the run loop fires.
    std::thread([&] { Process({{0.0}, {0.0}}, &changes); }).join();
    EXPECT_TRUE(handler.calls.empty());
    handler.runLoop.FireAll();
    EXPECT_THAT(handler.calls, ElementsAre("restart 8"));
    EXPECT_EQ(wrapper->getLatencySamples(), 6u);
    handler.runLoop.FireAll();
    // A second firing sends nothing, so the restart is delivered once.
    EXPECT_EQ(handler.calls.size(), 1u);
}

TEST_F(IPlugVST3Test, EditByThePluginOnTheAudioThreadReachesTheHostFromTheRunLoop)
{
    Setup(1, 64);
    // The edit is made from inside ProcessBlock, on the processing thread.
    plugin->duringBlock = [this] { plugin->SetParamNormalizedAndNotify(0, 0.75); };
    std::thread([&] { Process({{0.0}}); }).join();
    EXPECT_TRUE(handler.calls.empty());
    handler.runLoop.FireAll();
    // Begin, perform and end arrive together when the run loop fires.
    EXPECT_THAT(handler.calls, ElementsAre("begin 0", "perform 0.75 0", "end 0"));
}

TEST_F(IPlugVST3Test, LatencyChangeOnTheMainThreadRestartsAtOnce)
{
    // While entry exists this call counts as the main thread, so the restart goes out at once.
    const iplug::MainThreadEntry entry(*plugin);
    plugin->SetLatencyAndNotifyHost(5);
    EXPECT_THAT(handler.calls, ElementsAre("restart 8"));
}

TEST_F(IPlugVST3Test, EditsByThePluginReachTheHost)
{
    const iplug::MainThreadEntry entry(*plugin);
    plugin->SetParamNormalizedAndNotify(0, 0.75);
    EXPECT_THAT(handler.calls, ElementsAre("begin 0", "perform 0.75 0", "end 0"));
}

TEST_F(IPlugVST3Test, StateIsTheChunkFollowedByTheBypassWord)
{
    plugin->GetParam(0)->Set(-6.5);
    // The gain -6.5 fills bytes 4..11, and a bypass of 1 becomes the word 1, 0, 0, 0 at bytes
    // 12..15.
    wrapper->setParamNormalized(IPlugVST3::IPlugVST3::kBypassParamId, 1.0);
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    ASSERT_EQ(wrapper->getState(stream.get()), vst3::kResultOk);
    const auto& bytes = stream->Bytes();
    ASSERT_EQ(bytes.size(), 16u);
    double gain = 0;
    std::memcpy(&gain, bytes.data() + 4, 8);
    EXPECT_EQ(gain, -6.5);
    EXPECT_THAT(std::vector<vst3::uint8>(bytes.begin() + 12, bytes.end()), ElementsAre(1, 0, 0, 0));
}

TEST_F(IPlugVST3Test, SetStateRestoresParametersBypassAndThePage)
{
    RecordingPage page;
    plugin->AttachPage(&page);
    // The layout is a length of 8 in little-endian order, then the gain, then the bypass word.
    std::vector<vst3::uint8> bytes = {8, 0, 0, 0};
    const double gain = 12.5;
    bytes.insert(bytes.end(), reinterpret_cast<const vst3::uint8*>(&gain),
                 reinterpret_cast<const vst3::uint8*>(&gain) + 8);
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    // The host's stream may hold other data in front of ours.
    std::vector<vst3::uint8> withPrefix = {9, 9, 9};
    withPrefix.insert(withPrefix.end(), bytes.begin(), bytes.end());
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(withPrefix));
    // Reading starts at the stream's position, after the three prefix bytes.
    stream->seek(3, vst3::IBStream::kSeekSet, nullptr);

    EXPECT_EQ(wrapper->setState(stream.get()), vst3::kResultOk);
    EXPECT_EQ(plugin->GetParam(0)->Value(), 12.5);
    EXPECT_TRUE(wrapper->IsBypassed());
    // One script per plug-in parameter refreshes the attached page.
    EXPECT_EQ(page.scripts.size(), 3u);
    plugin->DetachPage();
}

TEST_F(IPlugVST3Test, StateWithoutTheBypassWordChangesNothingAndFails)
{
    RecordingPage page;
    plugin->AttachPage(&page);
    plugin->GetParam(0)->Set(2.0);
    std::vector<vst3::uint8> bytes = {8, 0, 0, 0};
    const double gain = -3.0;
    bytes.insert(bytes.end(), reinterpret_cast<const vst3::uint8*>(&gain),
                 reinterpret_cast<const vst3::uint8*>(&gain) + 8);
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(bytes));
    // Without the bypass word the read fails, the gain stays 2.0, and the page gets no script.
    EXPECT_EQ(wrapper->setState(stream.get()), vst3::kResultFalse);
    EXPECT_EQ(plugin->GetParam(0)->Value(), 2.0);
    EXPECT_TRUE(page.scripts.empty());
    plugin->DetachPage();

    auto empty = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    // An empty stream fails as well.
    EXPECT_EQ(wrapper->setState(empty.get()), vst3::kResultFalse);
}

TEST_F(IPlugVST3Test, RejectedStateChangesNeitherParametersNorBypassAndFails)
{
    RecordingPage page;
    plugin->AttachPage(&page);
    plugin->GetParam(0)->Set(2.0);
    // A length of 4 is not this plug-in's state, so neither the following bytes nor the bypass
    // word are applied.
    const std::vector<vst3::uint8> bytes = {4, 0, 0, 0, 0, 0, 0x80, 0x3f, 1, 0, 0, 0};
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(bytes));
    EXPECT_EQ(wrapper->setState(stream.get()), vst3::kResultFalse);
    EXPECT_EQ(plugin->GetParam(0)->Value(), 2.0);
    EXPECT_FALSE(wrapper->IsBypassed());
    EXPECT_TRUE(page.scripts.empty());
    plugin->DetachPage();
}

TEST_F(IPlugVST3Test, DestroyedOnceThroughWhicheverInterfaceReleasesLast)
{
    std::vector<std::string> own;
    auto* other = new IPlugVST3(std::make_unique<DoublerPlugin>(own));
    // Each Query adds a reference, through the controller and the component respectively.
    auto controller = vst3::IPtr<vst3::IEditController>::Query(static_cast<vst3::IAudioProcessor*>(other));
    auto component = vst3::IPtr<vst3::IComponent>::Query(controller.get());
    ASSERT_TRUE(controller && component);
    // Both interfaces lead to one object.
    EXPECT_EQ(static_cast<void*>(component.get()), static_cast<void*>(static_cast<vst3::IComponent*>(other)));
    // Releasing the creator's reference leaves the two queried references.
    static_cast<vst3::IAudioProcessor*>(other)->release();
    component = {};
    // The controller's reference still keeps the object alive.
    EXPECT_TRUE(own.empty());
    controller = {};
    EXPECT_THAT(own, ElementsAre("destroyed"));
}

// An instance made on a loader thread that has ended: what the audio thread
// changed reaches the host on the main thread's next call of any kind, before
// that call answers, and the page's gesture reaches the host in the page's
// order.
class IPlugVST3LoaderTest : public ::testing::Test
{
protected:
    IPlugVST3LoaderTest()
    {
        // The plug-in and wrapper are made on a thread that ends before any test runs.
        std::thread([this] {
            auto owned = std::make_unique<DoublerPlugin>(events);
            plugin = owned.get();
            wrapper = new IPlugVST3(std::move(owned));
        }).join();
        wrapper->initialize(static_cast<vst3::IHostApplication*>(&handler));
        wrapper->setComponentHandler(&handler);
        vst3::SpeakerArrangement arrangement = vst3::SpeakerArr::kMono;
        wrapper->setBusArrangements(&arrangement, 1, &arrangement, 1);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, 64, 48000.0};
        wrapper->setupProcessing(setup);
        wrapper->setActive(true);
        // Clearing the calls from set-up means tests see only what they cause.
        handler.calls.clear();
    }
    ~IPlugVST3LoaderTest() override
    {
        wrapper->terminate();
        static_cast<vst3::IComponent*>(wrapper)->release();
    }

    std::vector<std::string> events;
    DoublerPlugin* plugin = nullptr;
    IPlugVST3* wrapper = nullptr;
    RecordingHandler handler;
};

TEST_F(IPlugVST3LoaderTest, TheLatencyTheAudioThreadChangedIsCurrentAtTheNextMainThreadCall)
{
    vst3::ParameterChanges changes;
    changes.AddPoint(DoublerPlugin::kMode, 0, 1.0);
    std::thread([&] {
        std::vector<std::vector<double>> samples{{0.0}};
        std::vector<double*> in = ChannelPointers(samples);
        OneBusBlock block(in.data(), in.data(), 1, 1);
        block.data.inputParameterChanges = &changes;
        // Mode 1.0 on the processing thread sets the latency to 6.
        wrapper->process(block.data);
    }).join();
    // Nothing has reached the host before the main thread calls in.
    EXPECT_TRUE(handler.calls.empty());
    // This main-thread call first delivers the pending restart, so it answers 6 and the restart is
    // already recorded.
    EXPECT_EQ(wrapper->getLatencySamples(), 6u);
    EXPECT_THAT(handler.calls, ElementsAre("restart 8"));
}

TEST_F(IPlugVST3LoaderTest, APageGestureReachesTheHostInTheOrderThePageSentIt)
{
    RecordingPage page;
    plugin->AttachPage(&page);
    plugin->ReceivePageMessage(R"({"msg":"BPCFUI","paramIdx":0})");
    plugin->ReceivePageMessage(R"({"msg":"SPVFUI","paramIdx":0,"value":0.75})");
    plugin->ReceivePageMessage(R"({"msg":"EPCFUI","paramIdx":0})");
    // The handler records the page's begin, value and end in the order sent; begin and end each
    // appear twice.
    EXPECT_THAT(handler.calls, ElementsAre("begin 0", "begin 0", "perform 0.75 0", "end 0", "end 0"));
    // The host's own change shows on the page at once from its main thread.
    wrapper->setParamNormalized(DoublerPlugin::kGain, 0.25);
    // A host change on the main thread scripts the page at once, so 0.25 appears as SPVFD(0,
    // 0.250000).
    EXPECT_THAT(page.scripts, ::testing::Contains("SPVFD(0, 0.250000)"));
    plugin->DetachPage();
}

} // namespace
