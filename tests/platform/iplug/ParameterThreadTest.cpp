#include "platform/iplug/WrapperCore.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/iplug/IWebViewPage.h"
#include "tests/platform/RecordingRunLoop.h"

// A host that sets parameters on a thread of its own while another thread
// processes and the main thread (the one serving the timers) ticks: what
// follows from a change reaches the host and the page on the main thread
// only. Run under the ThreadSanitizer build, which reports any data race.
namespace {

using ::testing::Contains;

constexpr iplug::Config kConfig{
    .nParams = 2,
    .channelIO = "2-2",
    .pluginName = "Mirror",
    .hasEditor = true,
};

// "Trim" follows "Drive" to the mirror position, as gain compensation does,
// shows it on the page, and reports a latency of a tenth of the drive in
// percent.
class Mirror final : public iplug::Plugin
{
public:
    enum
    {
        kDrive,
        kTrim
    };

    Mirror() : Plugin(iplug::InstanceInfo(), kConfig)
    {
        GetParam(kDrive)->InitGain("Drive", 0, 0, 100, 0.1);
        GetParam(kTrim)->InitGain("Trim", 100, 0, 100, 0.1);
    }

    void ApplyParamChange(int paramIdx) override
    {
        if (paramIdx != kDrive)
            return;
        const double drive = GetParam(kDrive)->GetNormalized();
        SetParamNormalizedAndNotify(kTrim, 1.0 - drive);
        SendParamValueToEditor(kTrim, GetParam(kTrim)->Value(), false);
        SetLatencyAndNotifyHost(static_cast<int>(GetParam(kDrive)->Value() / 10.0));
    }
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < nFrames; ++i)
                outputs[c][i] = inputs[c][i];
    }
};

// Keeps what it hears on the thread that made it, and only counts the rest.
class MainThreadRecord
{
public:
    void Note(const std::string& what)
    {
        if (std::this_thread::get_id() != mainThread)
            offMainThread.fetch_add(1);
        else
            heard.push_back(what);
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> heard;
    std::atomic<int> offMainThread{0};
};

class RecordingFormatHost final : public iplug::IHostNotifier
{
public:
    void ParamChangedByPlugin(int paramIdx, double normalized) override
    {
        record.Note("changed " + std::to_string(paramIdx) + " " + std::to_string(normalized));
    }
    void LatencyChanged(int samples) override { record.Note("latency " + std::to_string(samples)); }
    MainThreadRecord record;
};

class RecordingPage final : public iplug::IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override { record.Note(script); }
    MainThreadRecord record;
};

TEST(ParameterThread, ChangesOnOneThreadWhileAnotherProcessesReachHostAndPageOnTheMainThread)
{
    constexpr int kChanges = 400;
    constexpr int kFrames = 64;
    RecordingFormatHost host;
    RecordingRunLoop loop;
    iplug::WrapperCore core(std::make_unique<Mirror>(), host);
    iplug::Plugin& plugin = core.GetPlugin();
    core.RunTimersOn(&loop);
    plugin.Initialise("Test Host");
    ASSERT_TRUE(core.SetUpProcessing(48000.0, 2, kFrames));
    RecordingPage page;
    plugin.AttachPage(&page);

    std::atomic<bool> setting{true};
    std::thread parameters([&] {
        // Ends at a drive of 80 %: trim 20 %, latency 8.
        for (int i = 1; i <= kChanges; ++i)
            core.SetParameterFromHost(Mirror::kDrive, 0.8 * i / kChanges);
        setting.store(false);
    });
    std::thread audio([&] {
        std::vector<float> left(kFrames, 0.25f);
        std::vector<float> right(kFrames, -0.25f);
        const float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {left.data(), right.data()};
        while (setting.load())
            core.Render(inputs, 2, outputs, 2, kFrames, 2, iplug::WrapperCore::OutputMode::kReplace);
    });
    // The plug-in's ticks and the wrapper's passing of the host's calls.
    while (setting.load())
        loop.FireAll();
    parameters.join();
    audio.join();
    loop.FireAll();
    plugin.DetachPage();

    EXPECT_EQ(host.record.offMainThread.load(), 0);
    EXPECT_EQ(page.record.offMainThread.load(), 0);
    EXPECT_THAT(host.record.heard, Contains("changed 1 0.200000"));
    EXPECT_THAT(host.record.heard, Contains("latency 8"));
    EXPECT_THAT(page.record.heard, Contains("SPVFD(1, 0.200000)"));
    EXPECT_THAT(page.record.heard, Contains("SPVFD(0, 0.800000)"));
}

// A host that makes the instance on one thread and serves its timers on
// another: what waits for the main thread still reaches the page from the
// timer, the values the editor sends as it opens included.
TEST(ParameterThread, AnInstanceMadeOnAnotherThreadShowsItsValuesFromTheTimer)
{
    RecordingFormatHost host;
    std::unique_ptr<iplug::WrapperCore> core;
    std::thread([&] { core = std::make_unique<iplug::WrapperCore>(std::make_unique<Mirror>(), host); }).join();
    iplug::Plugin& plugin = core->GetPlugin();
    RecordingPage page;
    plugin.AttachPage(&page);
    core->SetParameterFromHost(Mirror::kDrive, 0.25);
    plugin.SendAllParamValuesToEditor();
    plugin.GetIdleTimer().onTimer();
    plugin.DetachPage();
    EXPECT_THAT(page.record.heard, Contains("SPVFD(0, 0.250000)"));
    EXPECT_THAT(page.record.heard, Contains("SPVFD(1, 0.750000)"));
}

// A host that processes on its main thread: nothing calls it back, and no
// script runs, from inside the block; both follow from the timers.
TEST(ParameterThread, ABlockOnTheMainThreadLeavesHostAndPageToTheTimers)
{
    RecordingFormatHost host;
    RecordingRunLoop loop;
    iplug::WrapperCore core(std::make_unique<Mirror>(), host);
    iplug::Plugin& plugin = core.GetPlugin();
    core.RunTimersOn(&loop);
    ASSERT_TRUE(core.SetUpProcessing(48000.0, 2, 4));
    RecordingPage page;
    plugin.AttachPage(&page);
    host.record.heard.clear();

    float samples[4] = {};
    const float* inputs[] = {samples, samples};
    float* outputs[] = {samples, samples};
    const iplug::HostParamChange automation[] = {{Mirror::kDrive, 0.5, 0}};
    core.Render(inputs, 2, outputs, 2, 4, 2, iplug::WrapperCore::OutputMode::kReplace, automation);
    EXPECT_TRUE(host.record.heard.empty());
    EXPECT_TRUE(page.record.heard.empty());
    loop.FireAll();
    plugin.DetachPage();
    EXPECT_THAT(host.record.heard, Contains("changed 1 0.500000"));
    EXPECT_THAT(host.record.heard, Contains("latency 5"));
    EXPECT_THAT(page.record.heard, Contains("SPVFD(1, 0.500000)"));
}

} // namespace
