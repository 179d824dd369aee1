#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/AEffectOpcodes.h"
#include "platform/webview/RecordingWebView.h"
#include "plugin/ParamIndex.h"
#include "tests/HostThread.h"
#include "tests/formats/LoadedModule.h"

// A host's main thread is where its main-thread opcodes arrive, whichever
// thread made the instance: the test's own thread plays it, instances are
// made on loader threads (one that ends, or the audio thread itself), and
// the plug-in calls the host from the main thread only, with nothing left
// waiting once the main thread calls in. Run under the ThreadSanitizer build.
namespace {

using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;
using ::testing::ElementsAre;

constexpr float kOversamplingNone = 0.0f;

struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    std::thread::id thread;
};

// What the plug-in asks of the host, from any thread.
class CallRecord
{
public:
    void Add(const HostCall& call)
    {
        const std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    std::vector<HostCall> Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

private:
    std::mutex mutex;
    std::vector<HostCall> calls;
};
CallRecord gCalls;

VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float)
{
    gCalls.Add({opcode, index, std::this_thread::get_id()});
    if (opcode == vst2::audioMasterGetProductString && ptr != nullptr)
        std::strcpy(static_cast<char*>(ptr), "Test Host");
    return 0;
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// Host calls made anywhere but on this thread.
int CallsOffThisThread(const std::vector<HostCall>& calls)
{
    const std::thread::id here = std::this_thread::get_id();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) { return c.thread != here; }));
}

int CallsOf(const std::vector<HostCall>& calls, VstInt32 opcode, VstInt32 index = -1)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const HostCall& c) {
        return c.opcode == opcode && (index < 0 || c.index == index);
    }));
}

class Vst2MainThreadTest : public ::testing::Test
{
protected:
    ~Vst2MainThreadTest() override
    {
        if (effect != nullptr)
            Dispatch(effect, vst2::effClose);
        gCalls.Take();
    }

    // Made and opened on `loader`, as hosts scan and make plug-ins.
    void MakeOn(HostThread& loader)
    {
        loader.Run([this] {
            effect = module.Entry<vst2::VstPluginMainProc>("VSTPluginMain")(RecordingHost);
            Dispatch(effect, vst2::effOpen);
        });
    }
    void MakeOnAThreadThatEnds()
    {
        HostThread loader;
        MakeOn(loader);
    }
    // Main thread: set up and switched on.
    void Resume(float sampleRate = 48000.0f)
    {
        Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
        Dispatch(effect, vst2::effSetBlockSize, 0, kFrames);
        Dispatch(effect, vst2::effMainsChanged, 0, 1);
    }
    // The host's own thread between blocks: "Input Gain" with compensation
    // on (the plug-in moves "Output Gain") and no oversampling, then a block.
    void ChangeAndProcess()
    {
        effect->setParameter(effect, kGainCompensation, 1.0f);
        effect->setParameter(effect, kInputGain, 0.75f);
        effect->setParameter(effect, kOversampling, kOversamplingNone);
        std::vector<float> left(kFrames, 0.25f);
        std::vector<float> right(kFrames, -0.25f);
        float* channels[] = {left.data(), right.data()};
        effect->processReplacing(effect, channels, channels, kFrames);
        effect->setParameter(effect, kInputGain, 0.5f);
    }
    // What the host hears on the main thread after the changes: the latency
    // of no oversampling, and "Output Gain" following.
    void ExpectHeardAfterSuspendAndResume()
    {
        Dispatch(effect, vst2::effMainsChanged, 0, 0);
        EXPECT_EQ(effect->initialDelay, 0);
        Dispatch(effect, vst2::effMainsChanged, 0, 1);
        const std::vector<HostCall> calls = gCalls.Take();
        EXPECT_EQ(CallsOffThisThread(calls), 0);
        EXPECT_EQ(CallsOf(calls, vst2::audioMasterIOChanged), 1);
        EXPECT_GE(CallsOf(calls, vst2::audioMasterAutomate, kOutputGain), 1);
        EXPECT_EQ(effect->initialDelay, 0);
    }

    static constexpr int kFrames = 256;
    LoadedModule module{VELLUMBRA_VST2_MODULE_PATH};
    AEffect* effect = nullptr;
};

TEST_F(Vst2MainThreadTest, AnInstanceMadeOnTheThreadThatProcessesCallsTheHostOnlyFromTheMainThread)
{
    HostThread audio;
    MakeOn(audio);
    Resume();
    gCalls.Take();
    audio.Run([this] { ChangeAndProcess(); });
    EXPECT_EQ(CallsOffThisThread(gCalls.Take()), 0) << "host calls on the audio thread";
    // Nothing waits for an idle call: the next main-thread opcode brings it.
    audio.Run([this] { ChangeAndProcess(); });
    ExpectHeardAfterSuspendAndResume();
}

TEST_F(Vst2MainThreadTest, AnInstanceMadeOnAThreadThatEndedIsDrivenFromNewThreads)
{
    MakeOnAThreadThatEnds();
    Resume();
    gCalls.Take();
    for (int round = 0; round < 2; ++round)
        std::thread([this] { ChangeAndProcess(); }).join();
    EXPECT_EQ(CallsOffThisThread(gCalls.Take()), 0) << "host calls on the audio thread";
    std::thread([this] { ChangeAndProcess(); }).join();
    ExpectHeardAfterSuspendAndResume();
}

// With the editor closed many hosts never idle: the notices come with the
// main thread's next call of any kind, its state and set-up calls included.
TEST_F(Vst2MainThreadTest, AHostThatNeverIdlesHearsTheNoticesAtItsNextMainThreadCall)
{
    HostThread main;
    MakeOn(main);
    main.Run([this] { Resume(); });
    gCalls.Take();
    std::thread([this] { effect->setParameter(effect, kOversampling, kOversamplingNone); }).join();
    EXPECT_TRUE(gCalls.Take().empty());
    void* chunk = nullptr;
    main.Run([&] { Dispatch(effect, vst2::effGetChunk, 1, 0, &chunk); });
    const std::vector<HostCall> calls = gCalls.Take();
    EXPECT_EQ(CallsOf(calls, vst2::audioMasterIOChanged), 1);
    EXPECT_EQ(effect->initialDelay, 0);
}

TEST_F(Vst2MainThreadTest, TheLatencyAtResumeFollowsTheRateAfterALoaderThreadCreation)
{
    MakeOnAThreadThatEnds();
    gCalls.Take();
    // "Auto" picks no oversampling at 192 kHz.
    Resume(192000.0f);
    EXPECT_EQ(effect->initialDelay, 0);
    const std::vector<HostCall> calls = gCalls.Take();
    EXPECT_EQ(CallsOf(calls, vst2::audioMasterIOChanged), 1);
    EXPECT_EQ(CallsOffThisThread(calls), 0);
}

// The page's begin, value and end reach the host in that order whoever made
// the instance; the value is the plug-in's own change, which the form wraps
// in a gesture of its own.
TEST_F(Vst2MainThreadTest, APageGestureReachesTheHostInTheOrderThePageSentIt)
{
    for (const bool madeHere : {true, false})
    {
        SCOPED_TRACE(madeHere ? "made on the main thread" : "made on a loader thread");
        if (madeHere)
        {
            effect = module.Entry<vst2::VstPluginMainProc>("VSTPluginMain")(RecordingHost);
            Dispatch(effect, vst2::effOpen);
        }
        else
            MakeOnAThreadThatEnds();
        Resume();
        webview::RecordingWebViewFactory window;
        ASSERT_EQ(Dispatch(effect, vst2::effEditOpen, 0, 0, &window), 1);
        window.Last().FinishLoading();
        gCalls.Take();
        window.Last().PostMessage(R"({"msg":"BPCFUI","paramIdx":4})");
        window.Last().PostMessage(R"({"msg":"SPVFUI","paramIdx":4,"value":0.25})");
        window.Last().PostMessage(R"({"msg":"EPCFUI","paramIdx":4})");
        std::vector<VstInt32> opcodes;
        for (const HostCall& call : gCalls.Take())
            if (call.index == kInputGain)
                opcodes.push_back(call.opcode);
        EXPECT_THAT(opcodes, ElementsAre(vst2::audioMasterBeginEdit, vst2::audioMasterBeginEdit,
                                         vst2::audioMasterAutomate, vst2::audioMasterEndEdit,
                                         vst2::audioMasterEndEdit));
        Dispatch(effect, vst2::effClose);
        effect = nullptr;
    }
}

} // namespace
