/*
 * Times the two desk channels at 192 kHz on a stereo block that is refilled before each iteration.
 * The channels run either one after the other or together through ProcessPair. TimeChannels puts
 * only the processing inside the manual timer. ReportPerFrame then turns the 512 frames and the
 * rate into time per frame and a multiple of real time.
 */
#include "bench/BlockCounters.h"
#include "bench/StereoBenchBlock.h"

#include "dsp/desk/MixerChannel.h"
#include "dsp/desk/MixerChannelMode.h"

#include <benchmark/benchmark.h>

namespace
{
// The two desk channels as the plug-in sets them up, at 4X of 48 kHz;
// state.range(0) 0 runs one channel after the other, 1 both in one pass.
void DeskChannels512Stereo(benchmark::State& state)
{
    // 4 × 48000 = 192000 Hz, the rate the channels run at.
    constexpr int kRate = 4 * StereoBenchBlock::kRate;
    const bool paired = state.range(0) != 0;
    MixerChannel channels[2];
    for (MixerChannel& channel : channels)
    {
        channel.SetTrimDb(-1.9);
        channel.SetMode(kMixerModeEmphasisedDrive);
        channel.SetSampleRate(kRate);
        channel.SetDriveDb(10.8);
        channel.SetHissLevel(3.162277660169027e-05);
        channel.SetNonlinearBypass(true);
    }
    // Amplitude 0.3 instead of the default 0.9 used by the other stereo benchmarks.
    StereoBenchBlock block(0.3);

    for (auto _ : state)
    {
        // Restores the source signal before timing, so every block starts from the same input
        // rather than from the previous output.
        block.Refill();
        StereoBenchBlock::TimeChannels(
            state, paired,
            [&] {
                MixerChannel::ProcessPair(channels[0], channels[1], block.pointers[0], block.pointers[1],
                                          StereoBenchBlock::kFrames);
            },
            [&](int c) { channels[c].Process(block.pointers[c], StereoBenchBlock::kFrames); });
        benchmark::DoNotOptimize(block.work[0].data());
    }
    ReportPerFrame(state, StereoBenchBlock::kFrames, kRate);
}
}

BENCHMARK(DeskChannels512Stereo)->ArgName("paired")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
