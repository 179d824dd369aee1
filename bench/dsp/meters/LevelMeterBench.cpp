#include "bench/BlockCounters.h"
#include "bench/StereoBenchBlock.h"

#include "dsp/meters/AutoGainVU.h"

#include <benchmark/benchmark.h>

namespace
{
// One meter per channel, as the plug-in measures its input and its output;
// state.range(0) 0 measures one meter after the other, 1 both in one pass.
void LevelMeters512Stereo(benchmark::State& state)
{
    const bool paired = state.range(0) != 0;
    AutoGainVU meters[2];
    for (AutoGainVU& meter : meters)
    {
        meter.SetChannels(1);
        meter.SetSampleRate(StereoBenchBlock::kRate);
        meter.Reset();
        meter.SetGateDb(-100.0);
        meter.SetLevelOffsetDb(10.0);
    }
    StereoBenchBlock block;
    block.Refill();

    for (auto _ : state)
    {
        StereoBenchBlock::TimeChannels(
            state, paired,
            [&] {
                AutoGainVU::ProcessPair(meters[0], meters[1], block.pointers[0], block.pointers[1],
                                        StereoBenchBlock::kFrames);
            },
            [&](int c) { meters[c].Process(&block.pointers[c], StereoBenchBlock::kFrames); });
        benchmark::DoNotOptimize(meters[0].GetLevelDb());
    }
    ReportPerFrame(state, StereoBenchBlock::kFrames, StereoBenchBlock::kRate);
}
}

BENCHMARK(LevelMeters512Stereo)->ArgName("paired")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
