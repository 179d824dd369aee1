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

} // namespace
