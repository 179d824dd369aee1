#include "StereoBenchBlock.h"

#include "dsp/SimpleLimiter.h"

#include <ebur128.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// libebur128 doing exactly the measuring the limiter asks of it: one frame per
// add call and both channels' peaks read back, in the limiter's mode.
double MeasureWithLibraryAlone(ebur128_state* meter, StereoBenchBlock& block)
{
    double peak = 0.0;
    double frame[2];
    for (int i = 0; i < StereoBenchBlock::kFrames; ++i)
    {
        frame[0] = block.work[0][i];
        frame[1] = block.work[1][i];
        ebur128_add_frames_double(meter, frame, 1);
        for (unsigned c = 0; c < 2; ++c)
        {
            double channelPeak = 0.0;
            ebur128_prev_true_peak(meter, c, &channelPeak);
            peak = std::max(peak, channelPeak);
        }
    }
    return peak;
}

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
        const auto start = Clock::now();
        limiter.Process(block.pointers, StereoBenchBlock::kFrames);
        const auto limited = Clock::now();
        benchmark::DoNotOptimize(block.work[0].data());
        block.Refill();
        const auto libraryStart = Clock::now();
        benchmark::DoNotOptimize(MeasureWithLibraryAlone(meter, block));
        const auto libraryEnd = Clock::now();

        state.SetIterationTime(Seconds(start, limited));
        limiterSeconds += Seconds(start, limited);
        librarySeconds += Seconds(libraryStart, libraryEnd);
    }
    ebur128_destroy(&meter);

    StereoBenchBlock::ReportSpeed(state, limiterSeconds, rate);
    state.counters["libebur128_ns_per_stereo_frame"] =
        librarySeconds * 1e9 / (static_cast<double>(state.iterations()) * StereoBenchBlock::kFrames);
    state.counters["ratio_to_libebur128"] = limiterSeconds / librarySeconds;
}
}

BENCHMARK(Limiter512Stereo)->ArgName("factor")->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);
