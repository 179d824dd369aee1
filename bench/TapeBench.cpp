#include "dsp/CassetteType1HighSpeed.h"
#include "dsp/CassetteType1LowSpeed.h"
#include "dsp/CassetteType2HighSpeed.h"
#include "dsp/CassetteType2LowSpeed.h"
#include "dsp/CassetteType4HighSpeed.h"
#include "dsp/CassetteType4LowSpeed.h"
#include "dsp/MixerChannel.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Cost per sample of one channel of each tape model and of a desk channel at
// 192 kHz (48 kHz at 4x oversampling), in 512-sample blocks of noise.
namespace
{
constexpr int kRate = 192000;
constexpr int kBlock = 512;

std::vector<double> NoiseBlock()
{
    std::mt19937 random(1);
    std::uniform_real_distribution<double> level(-0.5, 0.5);
    std::vector<double> block(kBlock);
    for (double& sample : block)
        sample = level(random);
    return block;
}

// Runs blocks of noise through anything with Process(double*, int) and
// reports the time per sample.
template <class Block>
void RunBlocks(benchmark::State& state, Block& processor)
{
    const std::vector<double> input = NoiseBlock();
    std::vector<double> block(kBlock);
    for (auto _ : state)
    {
        block = input;
        processor.Process(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Model>
void BM_TapeModel(benchmark::State& state)
{
    Model model;
    model.SetSampleRate(kRate);
    RunBlocks(state, model);
}

// Set up as the plug-in runs it, desk hiss on.
void BM_DeskChannel(benchmark::State& state)
{
    MixerChannel channel;
    channel.SetMode(1);
    channel.SetSampleRate(kRate);
    channel.SetAmount(0.0);
    channel.SetTrimDb(-1.9);
    channel.SetDriveDb(10.799999999999999);
    channel.SetHissLevel(3.162277660169027e-05);
    channel.SetNonlinearBypass(true);
    RunBlocks(state, channel);
}
} // namespace

BENCHMARK(BM_TapeModel<CassetteType1LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType1HighSpeed>);
BENCHMARK(BM_TapeModel<CassetteType2LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType2HighSpeed>);
BENCHMARK(BM_TapeModel<CassetteType4LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType4HighSpeed>);
BENCHMARK(BM_DeskChannel);
