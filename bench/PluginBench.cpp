#include <ebur128.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "plugin/CreatePluginInstance.h"
#include "plugin/ParamIndex.h"

// Real-time factor (seconds of audio per second of processing) of one
// instance, stereo 48 kHz in 512-frame blocks, at each oversampling choice;
// beside it libebur128's own factor at the processing rate, adding one
// stereo frame per call in the limiter's mode, the bound the limiter works
// against.
namespace {

constexpr double kHostRate = 48000.0;
constexpr int kBlock = 512;

std::vector<double> TestChannel(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-0.1, 0.1);
    std::vector<double> samples(kBlock);
    for (int k = 0; k < kBlock; ++k)
        samples[k] = 0.7 * std::sin(2 * std::numbers::pi * 440.0 * k / kHostRate) + noise(random);
    return samples;
}

void RealTimeFactor(benchmark::State& state, double framesPerIteration, double rate)
{
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * framesPerIteration / rate,
                                                    benchmark::Counter::kIsRate);
}

// state.range(0): the "Oversampling" choice, 0 "None", 1 "2X", 2 "4X".
void BM_PluginProcessBlock(benchmark::State& state)
{
    auto plugin = CreatePluginInstance(iplug::InstanceInfo());
    plugin->GetParam(kOversampling)->Set(static_cast<double>(state.range(0)));
    plugin->Initialise("Benchmark");
    plugin->PrepareProcessing(kHostRate, kBlock);

    const std::vector<double> left = TestChannel(1), right = TestChannel(2);
    std::vector<double> inLeft(kBlock), inRight(kBlock), outLeft(kBlock), outRight(kBlock);
    double* inputs[] = {inLeft.data(), inRight.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    for (auto _ : state)
    {
        inLeft = left;
        inRight = right;
        plugin->ProcessHostBlock(inputs, outputs, kBlock, 2);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    RealTimeFactor(state, kBlock, kHostRate);
}
BENCHMARK(BM_PluginProcessBlock)->ArgName("oversampling")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// state.range(0): the oversampling factor 1, 2 or 4.
void BM_Ebur128TruePeak(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    const unsigned long rate = static_cast<unsigned long>(kHostRate) * static_cast<unsigned long>(factor);
    ebur128_state* meter = ebur128_init(2, rate, EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    const std::vector<double> left = TestChannel(1), right = TestChannel(2);
    const int frames = kBlock * factor;
    for (auto _ : state)
    {
        for (int k = 0; k < frames; ++k)
        {
            const double frame[2] = {left[static_cast<size_t>(k % kBlock)], right[static_cast<size_t>(k % kBlock)]};
            ebur128_add_frames_double(meter, frame, 1);
        }
        double peak = 0.0;
        ebur128_prev_true_peak(meter, 0, &peak);
        benchmark::DoNotOptimize(peak);
    }
    ebur128_destroy(&meter);
    RealTimeFactor(state, frames, static_cast<double>(rate));
}
BENCHMARK(BM_Ebur128TruePeak)->ArgName("factor")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
