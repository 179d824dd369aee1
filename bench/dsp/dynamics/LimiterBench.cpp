#include "bench/BlockCounters.h"
#include "bench/StereoBenchBlock.h"

#include "dsp/dynamics/SimpleLimiter.h"

#include "bench/LimiterTruePeakCalls.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
// The limiter as the tape stage runs it, timed block by block against the
// library alone on the same blocks, interleaved so both see the same machine.
// state.range(0): the oversampling factor of the rate it runs at (the
// library measures the true peak at 48 kHz by four times oversampling, at
// 192 kHz from the samples alone, so the limiter's own share differs).
void Limiter512Stereo(benchmark::State& state)
{
    const int rate = StereoBenchBlock::kRate * static_cast<int>(state.range(0));
    SimpleLimiter limiter;
    limiter.SetSampleRate(rate);
    limiter.SetReleaseMs(50.0);
    limiter.SetInputGainDb(3.0);
    limiter.SetThresholdDb(0.0);
    limiter.SetChannels(2);
    ebur128_state* meter = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    StereoBenchBlock block;

    double limiterSeconds = 0.0;
    double librarySeconds = 0.0;
    for (auto _ : state)
    {
        block.Refill();
        limiterSeconds += StereoBenchBlock::TimeIteration(
            state, [&] { limiter.Process(block.pointers, StereoBenchBlock::kFrames); });
        benchmark::DoNotOptimize(block.work[0].data());
        block.Refill();
        librarySeconds += Seconds([&] {
            benchmark::DoNotOptimize(MeasureTruePeakAsLimiterDoes(meter, block.work[0].data(), block.work[1].data(),
                                                                  StereoBenchBlock::kFrames));
        });
    }
    ebur128_destroy(&meter);

    ReportPerFrame(state, StereoBenchBlock::kFrames, rate);
    state.counters["libebur128_ns_per_stereo_frame"] =
        librarySeconds * 1e9 / (static_cast<double>(state.iterations()) * StereoBenchBlock::kFrames);
    state.counters["ratio_to_libebur128"] = limiterSeconds / librarySeconds;
}
}

BENCHMARK(Limiter512Stereo)->ArgName("factor")->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);
