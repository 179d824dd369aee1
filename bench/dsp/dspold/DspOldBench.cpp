// Cost of the older filter designs' processing on 512-sample one-channel
// blocks: each filter's own Process, and the same fourth-order low-pass run
// by a cascade chain, alone and as a left/right pair (as the tape models run
// their stages). Read the "per_sample" counter (time per sample and channel).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BlockCounters.h"

#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterLowPass.h"
#include "dsp/dspold/DspOldCascadeChain.h"

namespace {

// Block length shared by TestBlock, the Process calls and the counters.
constexpr size_t kBlock = 512;

// A 0.5-amplitude sine advancing 0.05 radians per sample, about four cycles per 512-sample block.
std::vector<double> TestBlock()
{
    std::vector<double> block(kBlock);
    for (size_t n = 0; n < kBlock; ++n)
        block[n] = 0.5 * std::sin(0.05 * static_cast<double>(n));
    return block;
}

// channels scales the count, so the pair benchmark reports 2 × 512 = 1024 samples per iteration
// and per_sample is block time divided by 1024.
void ReportBlocks(benchmark::State& state, int channels)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock * channels));
    ReportPerSample(state, static_cast<double>(kBlock * channels));
}

template <class Filter>
void ProcessBlocks(benchmark::State& state, Filter& filter)
{
    std::vector<double> block = TestBlock();
    // The buffer is never refilled, so after the first block the filter reads its own earlier
    // output.
    for (auto _ : state) {
        filter.Process(kBlock, block.data(), 0);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    ReportBlocks(state, 1);
}

void BM_DspOldBiquadPeak(benchmark::State& state)
{
    DspOld::BiquadPeak<1> filter;
    filter.Setup(1000.0 / 48000.0, 3.0, 0.7);
    ProcessBlocks(state, filter);
}
BENCHMARK(BM_DspOldBiquadPeak);

void BM_DspOldButterLowPassOrder4(benchmark::State& state)
{
    DspOld::ButterLowPass<4, 1> filter;
    // Same Spec as the chain benchmarks below, so the direct Process and the chain results compare
    // like for like.
    filter.Setup(DspOld::Spec{4, 1.0, 12000.0 / 48000.0});
    ProcessBlocks(state, filter);
}
BENCHMARK(BM_DspOldButterLowPassOrder4);

void BM_DspOldChainOrder4(benchmark::State& state)
{
    DspOld::ButterLowPass<4, 1> filter;
    filter.Setup(DspOld::Spec{4, 1.0, 12000.0 / 48000.0});
    // Built on the filter set up just above, which is declared first and lives as long as the
    // chain.
    const DspOld::CascadeChain chain(&filter);
    std::vector<double> block = TestBlock();
    for (auto _ : state) {
        chain.Process(block.data(), kBlock);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    ReportBlocks(state, 1);
}
BENCHMARK(BM_DspOldChainOrder4);

void BM_DspOldChainPairOrder4(benchmark::State& state)
{
    DspOld::ButterLowPass<4, 1> left;
    DspOld::ButterLowPass<4, 1> right;
    left.Setup(DspOld::Spec{4, 1.0, 12000.0 / 48000.0});
    right.Setup(DspOld::Spec{4, 1.0, 12000.0 / 48000.0});
    const DspOld::CascadeChain leftChain(&left);
    const DspOld::CascadeChain rightChain(&right);
    // Both channels carry the same signal, so the pair's cost is not skewed by different input.
    std::vector<double> leftBlock = TestBlock();
    std::vector<double> rightBlock = TestBlock();
    for (auto _ : state) {
        // Both chains and both buffers go into one call; compare with BM_DspOldChainOrder4, whose
        // per_sample covers one channel.
        DspOld::CascadeChain::ProcessPair(leftChain, rightChain, leftBlock.data(), rightBlock.data(), kBlock);
        benchmark::DoNotOptimize(leftBlock.data());
        benchmark::DoNotOptimize(rightBlock.data());
        benchmark::ClobberMemory();
    }
    // Two channels, so per_sample is per sample and channel.
    ReportBlocks(state, 2);
}
BENCHMARK(BM_DspOldChainPairOrder4);

} // namespace
