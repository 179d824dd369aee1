#include "bench/StereoBenchBlock.h"

#include "dsp/oversampling/PolyphaseOversampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
// Up, an identity chain (the chunk copied from input to output), and down,
// in place on one stereo host block.
void OversamplerRoundTrip512Stereo(benchmark::State& state)
{
    const auto factor = static_cast<OversamplingFactor>(state.range(0));
    PolyphaseOversampler oversampler(factor, true, 2, 2);
    oversampler.PrepareBuffers(StereoBenchBlock::kFrames);
    StereoBenchBlock block;
    block.Refill();
    const auto identity = [](double** in, double** out, int n) {
        for (int c = 0; c < 2; ++c)
            std::copy(in[c], in[c] + n, out[c]);
    };

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        oversampler.Process(block.pointers, block.pointers, StereoBenchBlock::kFrames, 2, 2, identity);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(block.work[0].data());
        const double blockSeconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(blockSeconds);
        seconds += blockSeconds;
    }
    StereoBenchBlock::ReportSpeed(state, seconds);
}
}

BENCHMARK(OversamplerRoundTrip512Stereo)
    ->ArgName("factor")
    ->Arg(kFactor2x)
    ->Arg(kFactor4x)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
