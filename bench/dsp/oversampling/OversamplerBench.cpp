/*
 * Measures the oversampler's cost per host frame at 2x and 4x. The buffers are sized once before
 * the loop. Each iteration is timed through StereoBenchBlock::TimeIteration, and the per-frame
 * figure is reported from the block's frame count and rate.
 */
#include "bench/BlockCounters.h"
#include "bench/StereoBenchBlock.h"

#include "dsp/oversampling/PolyphaseOversampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

    for (auto _ : state)
    {
        StereoBenchBlock::TimeIteration(state, [&] {
            oversampler.Process(block.pointers, block.pointers, StereoBenchBlock::kFrames, 2, 2, identity);
        });
        // Keeps the compiler from discarding the in-place writes to the block.
        benchmark::DoNotOptimize(block.work[0].data());
    }
    ReportPerFrame(state, StereoBenchBlock::kFrames, StereoBenchBlock::kRate);
}
}

// UseManualTime reports only the time set per iteration, so TimeIteration must be what sets it.
BENCHMARK(OversamplerRoundTrip512Stereo)
    ->ArgName("factor")
    ->Arg(kFactor2x)
    ->Arg(kFactor4x)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
