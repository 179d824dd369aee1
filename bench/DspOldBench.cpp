// Cost of the older filter designs' processing on 512-sample one-channel
// blocks, as the tape models run them. Read the "per_sample" counter (time
// per sample).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/DspOldBiquadPeak.h"
#include "dsp/DspOldButterLowPass.h"

namespace {

// One block of 512 samples per iteration; TestBlock, the Process call and the per_sample counter
// all use this length.
constexpr size_t kBlock = 512;

// A sine of amplitude 0.5 that advances 0.05 radians per sample, so one cycle takes about 126
// samples and a block holds about four.
std::vector<double> TestBlock()
{
    std::vector<double> block(kBlock);
    for (size_t n = 0; n < kBlock; ++n)
        block[n] = 0.5 * std::sin(0.05 * static_cast<double>(n));
    return block;
}

void ReportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock));
    // kInvert on an iteration-invariant rate of 512 turns samples per second into seconds per
    // sample: 5 µs per block reports about 9.8 ns.
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(kBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Filter>
void ProcessBlocks(benchmark::State& state, Filter& filter)
{
    std::vector<double> block = TestBlock();
    // The same buffer is handed over on every iteration and never refilled.
    for (auto _ : state) {
        filter.Process(kBlock, block.data(), 0);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    ReportPerSample(state);
}

void BM_DspOldBiquadPeak(benchmark::State& state)
{
    DspOld::BiquadPeak<1> filter;
    // 1000/48000 ≈ 0.0208 puts 1 kHz on a scale normalised to a 48 kHz rate.
    filter.Setup(1000.0 / 48000.0, 3.0, 0.7);
    ProcessBlocks(state, filter);
}
BENCHMARK(BM_DspOldBiquadPeak);

void BM_DspOldButterLowPassOrder4(benchmark::State& state)
{
    DspOld::ButterLowPass<4, 1> filter;
    filter.Setup(DspOld::Spec{4, 1.0, 12000.0 / 48000.0});
    ProcessBlocks(state, filter);
}
BENCHMARK(BM_DspOldButterLowPassOrder4);

} // namespace
