// Cost of one saturator block: 512 stereo frames with the plug-in's settings
// (erf curve, emphasis on) and each curve without emphasis. Read the
// "per_sample" counter (time per sample and channel) beside the block time.
// BM_SaturatorPluginStereo runs the plug-in's exact set-up at 192 kHz and
// reports time per stereo frame and the multiple of real time.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BlockCounters.h"
#include "dsp/dynamics/Saturator.h"
#include "tests/TestSignals.h"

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
    ReportPerSample(state, kFrames * kChannels);
}
BENCHMARK(BM_SaturatorBlock)
    ->ArgNames({"curve", "emphasis"})
    ->Args({kCurveErf, 1})
    ->Args({kCurveHardClip, 0})
    ->Args({kCurveTanh, 0})
    ->Args({kCurveSine, 0})
    ->Args({kCurveAlgebraic, 0})
    ->Args({kCurveErf, 0});

void BM_SaturatorPluginStereo(benchmark::State& state)
{
    constexpr int kRate = 192000;
    Saturator saturator;
    saturator.SetSampleRate(kRate);
    saturator.SetCurve(kCurveErf);
    saturator.SetEmphasis(true);
    saturator.SetDriveDb(0.0);
    saturator.SetChannels(kChannels);
    // Noise up to -1 dBFS reaches all three ranges of erf's evaluation.
    const std::vector<double> input = test_signals::Noise(kFrames, 1, 0.9);
    std::vector<double> left(kFrames);
    std::vector<double> right(kFrames);
    double* channels[kChannels] = {left.data(), right.data()};
    for (auto _ : state) {
        left = input;
        right = input;
        saturator.Process(channels, kFrames);
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, kFrames, kRate);
}
BENCHMARK(BM_SaturatorPluginStereo);

} // namespace
