#include "dsp/eq/EqFilterBand.h"

#include <benchmark/benchmark.h>

#include "bench/BlockCounters.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 192000;
constexpr int kBlock = 512;

struct StereoBlock
{
    std::vector<double> left = std::vector<double>(kBlock);
    std::vector<double> right = std::vector<double>(kBlock);

    StereoBlock()
    {
        for (int i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.5 * std::sin(0.01 * i);
    }

    void Process(EqFilterBand& band)
    {
        double* io[] = {left.data(), right.data()};
        band.Process(io, kBlock);
    }
};

void ConfigureBand(EqFilterBand& band, int type)
{
    band.SetType(type);
    band.SetSampleRate(kRate);
    band.SetFrequency(3000);
    band.SetGainDb(4.5);
    band.SetQ(0.7);
}

void BM_EqFilterBandSteady(benchmark::State& state)
{
    EqFilterBand band;
    ConfigureBand(band, static_cast<int>(state.range(0)));
    StereoBlock block;
    for (int i = 0; i < 8; ++i)   // past the glide from the defaults
        block.Process(band);
    for (auto _ : state)
    {
        block.Process(band);
        benchmark::DoNotOptimize(block.left.data());
    }
    ReportPerFrame(state, kBlock, kRate);
}

// A new setting before every block keeps every sample inside a glide, so the
// coefficients are recomputed per sample throughout. A frequency glide keeps
// the gain's power from one sample to the next; a gain glide takes it anew.
template <class Value>
void Glide(benchmark::State& state, void (EqFilterBand::*set)(Value), Value first, Value second)
{
    EqFilterBand band;
    ConfigureBand(band, static_cast<int>(state.range(0)));
    StereoBlock block;
    Value value = first;
    for (auto _ : state)
    {
        value = value == first ? second : first;
        (band.*set)(value);
        block.Process(band);
        benchmark::DoNotOptimize(block.left.data());
    }
    ReportPerFrame(state, kBlock, kRate);
}

void BM_EqFilterBandGliding(benchmark::State& state)
{
    Glide(state, &EqFilterBand::SetFrequency, 3000, 3500);
}

void BM_EqFilterBandGainGliding(benchmark::State& state)
{
    Glide(state, &EqFilterBand::SetGainDb, 4.5, 6.0);
}

// The desk's five bands outside a glide over one stereo block: one band
// after the other (Arg 0), or together through ProcessSeries (Arg 1).
void BM_EqFiveBandsSteady(benchmark::State& state)
{
    const int types[] = {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf};
    std::vector<EqFilterBand> bands(5);
    EqFilterBand* order[5];
    for (int k = 0; k < 5; ++k)
    {
        ConfigureBand(bands[k], types[k]);
        order[k] = &bands[k];
    }
    StereoBlock block;
    double* io[] = {block.left.data(), block.right.data()};
    const bool series = state.range(0) != 0;
    const auto processAll = [&] {
        if (series)
            EqFilterBand::ProcessSeries(order, 5, io, kBlock);
        else
            for (EqFilterBand* band : order)
                band->Process(io, kBlock);
    };
    for (int i = 0; i < 8; ++i)   // past the glide from the defaults
        processAll();
    const StereoBlock source;
    for (auto _ : state)
    {
        // Five boosting shelves would raise a block they kept refiltering without end.
        block.left = source.left;
        block.right = source.right;
        processAll();
        benchmark::DoNotOptimize(block.left.data());
    }
    ReportPerFrame(state, kBlock, kRate);
}

// The three shelving types the desk uses.
BENCHMARK(BM_EqFilterBandSteady)->Arg(kEqRbjBandShelf)->Arg(kEqRbjLowShelf)->Arg(kEqRbjHighShelf);
BENCHMARK(BM_EqFilterBandGliding)->Arg(kEqRbjBandShelf)->Arg(kEqRbjLowShelf)->Arg(kEqRbjHighShelf);
BENCHMARK(BM_EqFilterBandGainGliding)->Arg(kEqRbjBandShelf)->Arg(kEqRbjLowShelf)->Arg(kEqRbjHighShelf);
BENCHMARK(BM_EqFiveBandsSteady)->ArgName("series")->Arg(0)->Arg(1);

} // namespace
