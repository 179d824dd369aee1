#include "dsp/tape/CassetteFreqResponseProcessor.h"
#include "dsp/tape/CassetteType1HighSpeed.h"
#include "dsp/tape/CassetteType1LowSpeed.h"
#include "dsp/tape/CassetteType2HighSpeed.h"
#include "dsp/tape/CassetteType2LowSpeed.h"
#include "dsp/tape/CassetteType4HighSpeed.h"
#include "dsp/tape/CassetteType4LowSpeed.h"
#include "dsp/desk/MixerChannel.h"
#include "bench/BlockCounters.h"
#include "tests/TestSignals.h"

#include <benchmark/benchmark.h>

#include <vector>

// Cost per sample of one channel of each tape model and of a desk channel at
// 192 kHz (48 kHz at 4x oversampling), in 512-sample blocks of noise; and of
// the whole stereo tape processor per frame, as the plug-in runs it, in
// whole and in short blocks.
namespace
{
constexpr int kRate = 192000;
constexpr int kBlock = 512;

// Runs blocks of noise through anything with Process(double*, int) and
// reports the time per sample.
template <class Block>
void RunBlocks(benchmark::State& state, Block& processor)
{
    const std::vector<double> input = test_signals::Noise(kBlock, 1, 0.5);
    std::vector<double> block(kBlock);
    for (auto _ : state)
    {
        block = input;
        processor.Process(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    ReportPerSample(state, kBlock);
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

// Both channels of one tape selection with hiss on (the plug-in's default),
// per stereo frame and as a multiple of real time at 192 kHz.
void BM_TapeProcessorStereo(benchmark::State& state)
{
    CassetteFreqResponseProcessor processor;
    processor.SetSampleRate(kRate);
    processor.SetChannels(2);
    processor.SelectTape(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::vector<double> input = test_signals::Noise(kBlock, 1, 0.5);
    std::vector<double> left(kBlock);
    std::vector<double> right(kBlock);
    double* channels[] = {left.data(), right.data()};
    for (auto _ : state)
    {
        left = input;
        right = input;
        processor.Process(channels, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    ReportPerFrame(state, kBlock, kRate);
}

// The plug-in's default tape (Type I, low speed) over 512 frames in blocks of
// state.range(0) frames: a 16-frame host block is 16 frames here at no
// oversampling and 64 at 4x.
void BM_TapeProcessorBlocks(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    CassetteFreqResponseProcessor processor;
    processor.SetSampleRate(kRate);
    processor.SetChannels(2);
    processor.SelectTape(0, false);
    const std::vector<double> input = test_signals::Noise(kBlock, 1, 0.5);
    std::vector<double> left(kBlock);
    std::vector<double> right(kBlock);
    for (auto _ : state)
    {
        left = input;
        right = input;
        for (int k = 0; k < kBlock; k += frames)
        {
            double* channels[] = {left.data() + k, right.data() + k};
            processor.Process(channels, frames);
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    ReportPerFrame(state, kBlock);
}
} // namespace

BENCHMARK(BM_TapeModel<CassetteType1LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType1HighSpeed>);
BENCHMARK(BM_TapeModel<CassetteType2LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType2HighSpeed>);
BENCHMARK(BM_TapeModel<CassetteType4LowSpeed>);
BENCHMARK(BM_TapeModel<CassetteType4HighSpeed>);
BENCHMARK(BM_DeskChannel);
BENCHMARK(BM_TapeProcessorStereo)
    ->ArgNames({"type", "high"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1});
BENCHMARK(BM_TapeProcessorBlocks)->ArgName("frames")->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(512);
