// Cost of one saturator block: 512 stereo frames with the plug-in's settings
// (erf curve, emphasis on) and each curve without emphasis. Read the
// "per_sample" counter (time per sample and channel) beside the block time.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/Saturator.h"

namespace {

constexpr int kFrames = 512;
constexpr int kChannels = 2;

void BM_SaturatorBlock(benchmark::State& state)
{
    Saturator saturator;
    saturator.SetSampleRate(96000);
    saturator.SetCurve(static_cast<int>(state.range(0)));
    saturator.SetEmphasis(state.range(1) != 0);
    saturator.SetDriveDb(6.0);
    saturator.SetChannels(kChannels);
    std::vector<double> left(kFrames);
    std::vector<double> right(kFrames);
    for (int n = 0; n < kFrames; ++n)
        left[n] = right[n] = 0.7 * std::sin(0.031 * n);
    const std::vector<double> input = left;
    double* channels[kChannels] = {left.data(), right.data()};
    for (auto _ : state) {
        // Fresh input each block so the drive does not build up.
        std::copy(input.begin(), input.end(), left.begin());
        std::copy(input.begin(), input.end(), right.begin());
        saturator.Process(channels, kFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kChannels);
    state.counters["per_sample"] = benchmark::Counter(
        kFrames * kChannels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SaturatorBlock)
    ->ArgNames({"curve", "emphasis"})
    ->Args({kCurveErf, 1})
    ->Args({kCurveHardClip, 0})
    ->Args({kCurveTanh, 0})
    ->Args({kCurveSine, 0})
    ->Args({kCurveAlgebraic, 0})
    ->Args({kCurveErf, 0});

} // namespace
