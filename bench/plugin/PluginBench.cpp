#include <ebur128.h>

#include "bench/LimiterTruePeakCalls.h"
#include "bench/Seconds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "plugin/CreatePluginInstance.h"
#include "plugin/ParamIndex.h"

// One instance, stereo 48 kHz, measured against what bounds it: libebur128
// measuring the true peak exactly as the limiter asks it to, or the same
// instance in its steadiest case. Each pair of measurements alternates block
// by block, so both see the same machine; the ratios are the counters to
// read.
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

// An instance fed the same stereo test block over and over in host blocks of
// blockSize frames.
class PluginUnderTest
{
public:
    PluginUnderTest(int oversamplingChoice, int blockSize)
        : plugin(CreatePluginInstance(iplug::InstanceInfo())), blockSize(blockSize)
    {
        plugin->GetParam(kOversampling)->Set(static_cast<double>(oversamplingChoice));
        plugin->Initialise("Benchmark");
        plugin->PrepareProcessing(kHostRate, blockSize);
    }

    void Edit(int paramIdx, double plain)
    {
        plugin->SetParamNormalizedAndNotify(paramIdx, plugin->GetParam(paramIdx)->ToNormalized(plain));
    }

    // kBlock frames, in host blocks of blockSize.
    void ProcessTestBlock()
    {
        inLeft = left;
        inRight = right;
        for (int k = 0; k < kBlock; k += blockSize)
        {
            double* inputs[] = {inLeft.data() + k, inRight.data() + k};
            double* outputs[] = {outLeft.data() + k, outRight.data() + k};
            plugin->ProcessHostBlock(inputs, outputs, blockSize, 2);
        }
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }

private:
    std::unique_ptr<Vellumbra> plugin;
    const int blockSize;
    const std::vector<double> left = TestChannel(1), right = TestChannel(2);
    std::vector<double> inLeft = left, inRight = right, outLeft = left, outRight = right;
};

// libebur128 alone, called as the limiter calls it: one stereo frame per add
// call, then the previous true peak of each channel.
class TruePeakAnchor
{
public:
    explicit TruePeakAnchor(unsigned long rate)
        : meter(ebur128_init(2, rate, EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM))
    {
    }
    ~TruePeakAnchor() { ebur128_destroy(&meter); }
    TruePeakAnchor(const TruePeakAnchor&) = delete;
    TruePeakAnchor& operator=(const TruePeakAnchor&) = delete;

    void Measure(int frames)
    {
        double peak = 0.0;
        for (int done = 0; done < frames; done += kBlock)
            peak = std::max(peak, MeasureTruePeakAsLimiterDoes(meter, left.data(), right.data(),
                                                               std::min(kBlock, frames - done)));
        benchmark::DoNotOptimize(peak);
    }

private:
    ebur128_state* meter;
    const std::vector<double> left = TestChannel(1), right = TestChannel(2);
};

// state.range(0): the "Oversampling" choice, 0 "None", 1 "2X", 2 "4X".
// ratio_to_anchor: the plug-in's real-time factor over libebur128's at the
// rate the limiter runs at (goals: at least 0.75 at None, 0.6 at 4X).
void BM_PluginAgainstTruePeakAnchor(benchmark::State& state)
{
    const int factor = 1 << state.range(0);
    PluginUnderTest plugin(static_cast<int>(state.range(0)), kBlock);
    TruePeakAnchor anchor(static_cast<unsigned long>(kHostRate) * static_cast<unsigned long>(factor));
    double pluginSeconds = 0.0;
    double anchorSeconds = 0.0;
    for (auto _ : state)
    {
        const double seconds = Seconds([&] { plugin.ProcessTestBlock(); });
        anchorSeconds += Seconds([&] { anchor.Measure(kBlock * factor); });
        pluginSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kHostRate;
    state.counters["plugin_realtime"] = audioSeconds / pluginSeconds;
    state.counters["anchor_realtime"] = audioSeconds / anchorSeconds;
    state.counters["ratio_to_anchor"] = anchorSeconds / pluginSeconds;
}
BENCHMARK(BM_PluginAgainstTruePeakAnchor)->ArgName("oversampling")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// At "None", all five equaliser bands kept gliding by new settings before
// every block, against an instance whose settings stay put.
// glide_to_steady: the gliding block's time over the steady one's (goal:
// under 1.5).
void BM_PluginEqGlide(benchmark::State& state)
{
    PluginUnderTest steady(0, kBlock), gliding(0, kBlock);
    double steadySeconds = 0.0;
    double glideSeconds = 0.0;
    bool up = false;
    for (auto _ : state)
    {
        up = !up;
        gliding.Edit(kHighShelfGain, up ? 6.0 : -6.0);
        gliding.Edit(kPeakGain, up ? 4.0 : -4.0);
        gliding.Edit(kLowShelfGain, up ? -5.0 : 5.0);
        const double seconds = Seconds([&] { gliding.ProcessTestBlock(); });
        steadySeconds += Seconds([&] { steady.ProcessTestBlock(); });
        glideSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["glide_to_steady"] = glideSeconds / steadySeconds;
}
BENCHMARK(BM_PluginEqGlide)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same audio in host blocks of 16 frames and of 512.
// state.range(0): the "Oversampling" choice. small_to_large: time per frame
// in 16-frame blocks over that in 512-frame blocks (goal: at most 1.15).
void BM_PluginSmallBlocks(benchmark::State& state)
{
    const int choice = static_cast<int>(state.range(0));
    PluginUnderTest small(choice, 16), large(choice, kBlock);
    double smallSeconds = 0.0;
    double largeSeconds = 0.0;
    for (auto _ : state)
    {
        const double seconds = Seconds([&] { small.ProcessTestBlock(); });
        largeSeconds += Seconds([&] { large.ProcessTestBlock(); });
        smallSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["small_to_large"] = smallSeconds / largeSeconds;
}
BENCHMARK(BM_PluginSmallBlocks)->ArgName("oversampling")->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
