#pragma once

#include <benchmark/benchmark.h>

// Counters of a benchmark that processes one block per iteration.

// "per_sample": the time per sample and channel of blocks of `samples`
// samples (all channels together).
inline void ReportPerSample(benchmark::State& state, double samples)
{
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// "per_frame": the time per frame of blocks of `frames` frames; with a rate,
// "x_realtime": how many times faster than real time at that rate.
inline void ReportPerFrame(benchmark::State& state, double frames, double rate = 0.0)
{
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (rate > 0.0)
        state.counters["x_realtime"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}
