#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;
using namespace std::chrono_literals;

// The main thread edits "Oversampling", the gains and the tape type and runs
// idle ticks while the audio thread processes blocks with its own automation.
// It exists for the ThreadSanitizer build, which reports any data race;
// elsewhere it only checks that every sample stays finite.
TEST(Concurrency, MainThreadEditsWhileAudioRuns)
{
    constexpr int kFrames = 128;
    constexpr int kBlocks = 600;
    TestInstance t(48000.0, kFrames);
    RecordingPage page;
    t.plugin->AttachPage(&page);

    std::atomic<bool> audioDone{false};
    std::atomic<bool> allFinite{true};
    std::thread audio([&] {
        for (int block = 0; block < kBlocks; ++block)
        {
            const iplug::HostParamChange automation[] = {
                {kInputGain, (block % 7) / 6.0, 0},
                {kOversampling, (block % 11) / 10.0, 0},
            };
            const std::span<const iplug::HostParamChange> span =
                block % 5 == 0 ? std::span<const iplug::HostParamChange>(automation) : std::span<const iplug::HostParamChange>();
            const Block output = t.Process(TestSignal(kFrames, block * kFrames), 1 + block % 2 + (block % 13 == 0), span);
            for (const auto& channel : output)
                for (double x : channel)
                    if (!std::isfinite(x))
                        allFinite.store(false);
        }
        audioDone.store(true);
    });

    int edit = 0;
    while (!audioDone.load())
    {
        t.Edit(kOversampling, edit % 4);
        t.Edit(kInputGain, -12 + edit % 25);
        t.Edit(kOutputGain, 6 - edit % 13);
        t.Edit(kTapeType, edit % 3);
        t.Edit(kHighShelfGain, -15 + edit % 31);
        t.Edit(kMixerEnabled, edit % 5 != 0);
        t.plugin->GetIdleTimer().onTimer();
        ++edit;
        std::this_thread::sleep_for(100us);
    }
    audio.join();
    t.plugin->DetachPage();
    EXPECT_TRUE(allFinite.load());
    EXPECT_GT(edit, 0);
}

// Two linked instances: the audio thread automates the linked parameters of
// one (each change writes its link slot there) while the main thread runs
// the idle ticks that adopt them into the other, with both editors' pages
// and the page's own edits. Run under the ThreadSanitizer build.
TEST(Concurrency, LinkSyncOnTheMainThreadWhileAutomationRunsOnTheAudioThread)
{
    constexpr int kFrames = 128;
    constexpr int kBlocks = 400;
    TestInstance a(48000.0, kFrames);
    TestInstance b(48000.0, kFrames);
    RecordingPage pageA, pageB;
    a.plugin->AttachPage(&pageA);
    b.plugin->AttachPage(&pageB);
    b.Edit(kLink, 1.0);

    std::atomic<bool> audioDone{false};
    std::thread audio([&] {
        for (int block = 0; block < kBlocks; ++block)
        {
            const iplug::HostParamChange automation[] = {
                {kTapeType, (block % 3) / 2.0, 0},
                {kMixerHiss, static_cast<double>(block % 2), 0},
                {kOversampling, (block % 4) / 3.0, 0},
                {kGainCompensation, static_cast<double>(block / 7 % 2), 0},
            };
            a.Process(TestSignal(kFrames, block * kFrames), -1, automation);
        }
        audioDone.store(true);
    });

    int edit = 0;
    while (!audioDone.load())
    {
        b.plugin->ReceivePageMessage(edit % 2 ? R"({"msg":"SPVFUI","paramIdx":9,"value":1})"
                                              : R"({"msg":"SPVFUI","paramIdx":9,"value":0})");
        a.plugin->GetIdleTimer().onTimer();
        b.plugin->GetIdleTimer().onTimer();
        ++edit;
        std::this_thread::sleep_for(100us);
    }
    audio.join();
    a.plugin->GetIdleTimer().onTimer();
    b.plugin->GetIdleTimer().onTimer();
    a.plugin->DetachPage();
    b.plugin->DetachPage();
    // The last automated values have reached the other instance.
    EXPECT_DOUBLE_EQ(b.plugin->GetParam(kTapeType)->Value(), a.plugin->GetParam(kTapeType)->Value());
    EXPECT_DOUBLE_EQ(b.plugin->GetParam(kMixerHiss)->Value(), a.plugin->GetParam(kMixerHiss)->Value());
    EXPECT_GT(edit, 0);
}

} // namespace
