/*
 * Times two one-channel level meters over one stereo 512-frame block at 48 kHz. The manual timer
 * brackets only the two Process calls, so setting up and reading the level stay outside the
 * measured time. Each block's seconds go both to the framework and into a running total that
 * ReportSpeed turns into the reported speed.
 */
#include "StereoBenchBlock.h"

#include "dsp/AutoGainVU.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
// One meter per channel, as the plug-in measures its input and its output.
void LevelMeters512Stereo(benchmark::State& state)
{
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
    // Filled once and never refilled, so each iteration hands the meters the same samples.
    block.Refill();

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < 2; ++c)
            meters[c].Process(&block.pointers[c], StereoBenchBlock::kFrames);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(meters[0].GetLevelDb());
        const double blockSeconds = std::chrono::duration<double>(end - start).count();
        // With UseManualTime the framework takes this value as the iteration's time instead of its
        // own clock.
        state.SetIterationTime(blockSeconds);
        seconds += blockSeconds;
    }
    StereoBenchBlock::ReportSpeed(state, seconds);
}
}

BENCHMARK(LevelMeters512Stereo)->UseManualTime()->Unit(benchmark::kMicrosecond);
