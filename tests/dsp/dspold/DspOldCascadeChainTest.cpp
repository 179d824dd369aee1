#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dspold/DspOldBiquadHighPass.h"
#include "dsp/dspold/DspOldBiquadHighShelf.h"
#include "dsp/dspold/DspOldBiquadLowShelf.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterHighPass.h"
#include "dsp/dspold/DspOldButterLowPass.h"
#include "dsp/dspold/DspOldCascadeChain.h"
#include "tests/TestSignals.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

namespace {

using DspOldTest::ReferenceProcess;
using DspOldTest::ReferenceStage;
using DspOldTest::ReferenceStages;
using DspOldTest::SameBits;

// One of each one-channel design, and enough fourth-order low-passes to
// build chains past the longest that runs per sample. `variant` moves every
// design, so the two lanes of a pair can differ.
struct Filters {
    explicit Filters(double variant)
    {
        highPass.Setup(0.001 * variant, 0.7);
        peak.Setup(0.01 * variant, 3.2, 1.5);
        lowShelf.Setup(0.02 * variant, -6.0, 0.4);
        highShelf.Setup(0.05 * variant, 3.0, 0.7);
        butterHighPass.Setup(DspOld::Spec{1, 1.0, 0.002 * variant});
        butterLowPass2.Setup(DspOld::Spec{2, 1.0, 0.2 * variant});
        lowPassA.Setup(DspOld::Spec{4, 1.0, 0.05 * variant});
        lowPassB.Setup(DspOld::Spec{4, 1.0, 0.1 * variant});
        lowPassC.Setup(DspOld::Spec{4, 1.0, 0.15 * variant});
        lowPassD.Setup(DspOld::Spec{4, 1.0, 0.2 * variant});
        lowPassE.Setup(DspOld::Spec{4, 1.0, 0.25 * variant});
        interleavedPair.Setup(0.05 * variant, 3.0, 0.7);
    }

    DspOld::BiquadHighPass<1> highPass;
    DspOld::BiquadPeak<1> peak;
    DspOld::BiquadLowShelf<1> lowShelf;
    DspOld::BiquadHighShelf<1> highShelf;
    DspOld::ButterHighPass<1, 1> butterHighPass;
    DspOld::ButterLowPass<2, 1> butterLowPass2;
    DspOld::ButterLowPass<4, 1> lowPassA;
    DspOld::ButterLowPass<4, 1> lowPassB;
    DspOld::ButterLowPass<4, 1> lowPassC;
    DspOld::ButterLowPass<4, 1> lowPassD;
    DspOld::ButterLowPass<4, 1> lowPassE;
    DspOld::BiquadHighShelf<2> interleavedPair;
};

// A chain over some of the filters, and the same filters as a list for the
// reference.
struct ChainCase {
    std::string name;
    DspOld::CascadeChain (*chainOf)(Filters&);
    std::vector<DspOld::CascadeFilter*> (*filtersOf)(Filters&);
};

template <auto... Members>
ChainCase Chain(std::string name)
{
    return {std::move(name), []([[maybe_unused]] Filters& f) { return DspOld::CascadeChain(&(f.*Members)...); },
            []([[maybe_unused]] Filters& f) { return std::vector<DspOld::CascadeFilter*>{&(f.*Members)...}; }};
}

std::vector<ChainCase> Chains()
{
    using F = Filters;
    return {
        Chain<>("empty"),
        Chain<&F::peak>("one stage"),
        Chain<&F::butterLowPass2, &F::highShelf>("two filters"),
        Chain<&F::lowPassA, &F::peak>("three stages"),
        Chain<&F::highPass, &F::peak, &F::lowShelf, &F::highShelf, &F::butterHighPass, &F::butterLowPass2>(
            "six filters"),
        Chain<&F::lowPassA, &F::lowPassB, &F::lowPassC, &F::lowPassD>("eight stages"),
        Chain<&F::lowPassA, &F::lowPassB, &F::lowPassC, &F::lowPassD, &F::lowPassE>("ten stages, filter by filter"),
    };
}

// The reference: the filters' stages, all run per sample by the plain
// recursion written out in the test.
std::vector<ReferenceStage> ReferenceOf(const std::vector<DspOld::CascadeFilter*>& filters)
{
    std::vector<ReferenceStage> stages;
    for (const DspOld::CascadeFilter* filter : filters) {
        const std::vector<ReferenceStage> own = ReferenceStages(*filter);
        stages.insert(stages.end(), own.begin(), own.end());
    }
    return stages;
}

std::vector<double> HistoriesOf(const std::vector<DspOld::CascadeFilter*>& filters)
{
    std::vector<double> histories;
    for (const DspOld::CascadeFilter* filter : filters) {
        for (const ReferenceStage& stage : ReferenceStages(*filter)) {
            histories.push_back(stage.w1);
            histories.push_back(stage.w2);
        }
    }
    return histories;
}

std::vector<double> HistoriesOf(const std::vector<ReferenceStage>& stages)
{
    std::vector<double> histories;
    for (const ReferenceStage& stage : stages) {
        histories.push_back(stage.w1);
        histories.push_back(stage.w2);
    }
    return histories;
}

// Noise with a silent stretch, a full-scale step and values far outside the
// audio range, so that every rounding path is exercised.
std::vector<double> TestSignal(size_t length, unsigned seed)
{
    std::vector<double> samples = test_signals::Noise(length, seed);
    for (size_t i = length / 3; i < length / 2; ++i)
        samples[i] = 0.0;
    if (length > 8) {
        samples[length / 2] = 1e12;
        samples[length / 2 + 1] = -3e-300;
        samples[length - 1] = 1.0;
    }
    return samples;
}

// Block lengths that do not line up with anything, and lengths on both sides
// of where a pair of chains of three, six or eight stages changes path.
constexpr size_t kBlocks[] = {0, 1, 7, 64, 333, 2, 3, 11, 12, 13, 23, 24, 25, 31, 32, 33, 16, 5};

// A chain gives bit for bit what the plain recursion gives, block after
// block, and leaves the same histories.
TEST(DspOldCascadeChain, ProcessMatchesPlainRecursion)
{
    for (const ChainCase& c : Chains()) {
        Filters filters(1.0);
        const DspOld::CascadeChain chain = c.chainOf(filters);
        std::vector<ReferenceStage> reference = ReferenceOf(c.filtersOf(filters));
        unsigned seed = 1;
        for (size_t frames : kBlocks) {
            const std::vector<double> input = TestSignal(frames, seed++);
            std::vector<double> expected = input;
            ReferenceProcess(reference, expected.data(), frames);
            std::vector<double> actual = input;
            chain.Process(actual.data(), frames);
            EXPECT_TRUE(SameBits(actual, expected)) << c.name << ", block of " << frames;
        }
        EXPECT_TRUE(SameBits(HistoriesOf(c.filtersOf(filters)), HistoriesOf(reference))) << c.name;
    }
}

// The filters' own Process (stage after stage over the block) agrees too.
TEST(DspOldCascadeChain, FiltersOwnProcessMatchesPlainRecursion)
{
    Filters filters(1.0);
    for (DspOld::CascadeFilter* filter : Chains()[3].filtersOf(filters)) {
        std::vector<ReferenceStage> reference = ReferenceStages(*filter);
        for (size_t frames : kBlocks) {
            const std::vector<double> input = TestSignal(frames, 5);
            std::vector<double> expected = input;
            ReferenceProcess(reference, expected.data(), frames);
            std::vector<double> actual = input;
            filter->Process(frames, actual.data(), 0);
            EXPECT_TRUE(SameBits(actual, expected)) << "block of " << frames;
        }
    }
}

// Two chains of the same shape but different designs run as one pair of
// lanes; each lane gives what its chain gives alone.
TEST(DspOldCascadeChain, PairMatchesEachChainAlone)
{
    for (const ChainCase& c : Chains()) {
        Filters leftFilters(1.0);
        Filters rightFilters(1.3);
        const DspOld::CascadeChain left = c.chainOf(leftFilters);
        const DspOld::CascadeChain right = c.chainOf(rightFilters);
        std::vector<ReferenceStage> leftReference = ReferenceOf(c.filtersOf(leftFilters));
        std::vector<ReferenceStage> rightReference = ReferenceOf(c.filtersOf(rightFilters));
        unsigned seed = 10;
        for (size_t frames : kBlocks) {
            std::vector<double> leftSamples = TestSignal(frames, seed++);
            std::vector<double> rightSamples = TestSignal(frames, seed++);
            std::vector<double> leftExpected = leftSamples;
            std::vector<double> rightExpected = rightSamples;
            ReferenceProcess(leftReference, leftExpected.data(), frames);
            ReferenceProcess(rightReference, rightExpected.data(), frames);
            DspOld::CascadeChain::ProcessPair(left, right, leftSamples.data(), rightSamples.data(), frames);
            EXPECT_TRUE(SameBits(leftSamples, leftExpected)) << c.name << ", left block of " << frames;
            EXPECT_TRUE(SameBits(rightSamples, rightExpected)) << c.name << ", right block of " << frames;
        }
        EXPECT_TRUE(SameBits(HistoriesOf(c.filtersOf(leftFilters)), HistoriesOf(leftReference))) << c.name;
        EXPECT_TRUE(SameBits(HistoriesOf(c.filtersOf(rightFilters)), HistoriesOf(rightReference))) << c.name;
    }
}

// Chains of different stage counts, and one block given for both lanes,
// run one chain after the other.
TEST(DspOldCascadeChain, PairFallsBackToOneChainAfterTheOther)
{
    Filters filters(1.0);
    const DspOld::CascadeChain oneStage(&filters.peak);
    const DspOld::CascadeChain twoStages(&filters.lowPassA);
    std::vector<ReferenceStage> oneStageReference = ReferenceOf({&filters.peak});
    std::vector<ReferenceStage> twoStagesReference = ReferenceOf({&filters.lowPassA});

    std::vector<double> first = TestSignal(100, 1);
    std::vector<double> second = TestSignal(100, 2);
    std::vector<double> firstExpected = first;
    std::vector<double> secondExpected = second;
    ReferenceProcess(oneStageReference, firstExpected.data(), 100);
    ReferenceProcess(twoStagesReference, secondExpected.data(), 100);
    DspOld::CascadeChain::ProcessPair(oneStage, twoStages, first.data(), second.data(), 100);
    EXPECT_TRUE(SameBits(first, firstExpected));
    EXPECT_TRUE(SameBits(second, secondExpected));

    std::vector<double> shared = TestSignal(100, 3);
    std::vector<double> sharedExpected = shared;
    ReferenceProcess(oneStageReference, sharedExpected.data(), 100);
    ReferenceProcess(twoStagesReference, sharedExpected.data(), 100);
    DspOld::CascadeChain::ProcessPair(oneStage, twoStages, shared.data(), shared.data(), 100);
    EXPECT_TRUE(SameBits(shared, sharedExpected));
}

// A filter of two interleaved channels keeps its own processing: the chain
// hands the block (64 frames, so 128 samples for that filter) to each filter
// in turn.
TEST(DspOldCascadeChain, MultiChannelFilterRunsItsOwnProcess)
{
    Filters inChain(1.0);
    Filters alone(1.0);
    const DspOld::CascadeChain chain(&inChain.peak, &inChain.interleavedPair);
    std::vector<double> samples = TestSignal(128, 4);
    std::vector<double> expected = samples;
    alone.peak.Process(64, expected.data(), 0);
    alone.interleavedPair.Process(64, expected.data(), 0);
    chain.Process(samples.data(), 64);
    EXPECT_TRUE(SameBits(samples, expected));
}

} // namespace
