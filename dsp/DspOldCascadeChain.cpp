/*
 * Runs a list of cascade filters in series over one mono buffer. Process first flattens every
 * stage of every one-channel filter into a StageList of coefficient and history pointers. If all
 * stages fit in kMaxStages, it steps each sample through all of them with the stage count fixed at
 * compile time and then writes the histories back. Otherwise it runs each filter over the whole
 * block in turn. ProcessPair does the same for two chains at once through DoublePair lanes.
 */
#include "dsp/DspOldCascadeChain.h"

#include <type_traits>

#include "dsp/DspOldStageRecursion.h"

namespace DspOld {

namespace {

// Calls run(std::integral_constant<int, S>) with S == count, so each stage
// count gets a loop with its recursions unrolled into registers.
template <int S = 1, class Run>
void WithStageCount(int count, Run&& run)
{
    // Recursion stops after kMaxStages, so a count of 0 or above kMaxStages calls run for no S and
    // leaves the samples untouched.
    if constexpr (S <= CascadeChain::kMaxStages) {
        if (count == S)
            run(std::integral_constant<int, S>{});
        else
            WithStageCount<S + 1>(count, run);
    }
}

} // namespace

void CascadeChain::ClearHistories() const
{
    for (int f = 0; f < filterCount; ++f)
        filters[f]->ClearHistory();
}

bool CascadeChain::Gather(StageList& list) const
{
    list.count = 0;
    for (int f = 0; f < filterCount; ++f) {
        const CascadeFilter& filter = *filters[f];
        // Writing the bound as kMaxStages - count keeps the sum from overflowing. On failure
        // list.count holds a partial total and must not be used.
        if (filter.numChannels != 1 || filter.numStages > kMaxStages - list.count)
            return false;
        for (int s = 0; s < filter.numStages; ++s) {
            list.stages[list.count] = &filter.stages[s];
            // This is channel 0's history of stage s, so the fused loop advances the same state
            // the filter would advance itself.
            list.histories[list.count] = filter.HistoryBlock(0, s);
            ++list.count;
        }
    }
    return true;
}

void CascadeChain::ProcessFilterByFilter(double* samples, size_t frames) const
{
    for (int f = 0; f < filterCount; ++f)
        filters[f]->Process(frames, samples, 0);
}

void CascadeChain::Process(double* samples, size_t frames) const
{
    StageList list;
    if (!Gather(list)) {
        ProcessFilterByFilter(samples, frames);
        return;
    }
    WithStageCount(list.count, [&](auto stageCount) {
        constexpr int S = decltype(stageCount)::value;
        StageRecursion<double> stage[S];
        for (int s = 0; s < S; ++s)
            stage[s] = StageRecursion<double>(*list.stages[s], list.histories[s]);
        // Each sample passes through every stage before the next enters. Each stage therefore sees
        // the same input sequence, and produces the same values, as filter-by-filter processing.
        for (size_t i = 0; i < frames; ++i) {
            double x = samples[i];
            for (int s = 0; s < S; ++s)
                x = stage[s].Step(x);
            samples[i] = x;
        }
        // Histories are written back only after the block, so the filters' stored state is out of
        // date while the loop runs.
        for (int s = 0; s < S; ++s)
            stage[s].Store(list.histories[s]);
    });
}

void CascadeChain::ProcessPair(const CascadeChain& first, const CascadeChain& second, double* firstSamples,
                               double* secondSamples, size_t frames)
{
    StageList firstList;
    StageList secondList;
    // A shared buffer must run the first chain fully before the second, which side-by-side lanes
    // would not do. Unequal stage counts cannot share one S, so both cases fall back to separate,
    // still possibly fused, runs.
    if (firstSamples == secondSamples || !first.Gather(firstList) || !second.Gather(secondList)
        || firstList.count != secondList.count) {
        first.Process(firstSamples, frames);
        second.Process(secondSamples, frames);
        return;
    }
    WithStageCount(firstList.count, [&](auto stageCount) {
        constexpr int S = decltype(stageCount)::value;
        StageRecursion<DoublePair> stage[S];
        for (int s = 0; s < S; ++s) {
            stage[s] = StageRecursion<DoublePair>(*firstList.stages[s], firstList.histories[s],
                                                  *secondList.stages[s], secondList.histories[s]);
        }
        for (size_t i = 0; i < frames; ++i) {
            DoublePair x(firstSamples[i], secondSamples[i]);
            for (int s = 0; s < S; ++s)
                x = stage[s].Step(x);
            firstSamples[i] = x.First();
            secondSamples[i] = x.Second();
        }
        for (int s = 0; s < S; ++s)
            stage[s].Store(firstList.histories[s], secondList.histories[s]);
    });
}

} // namespace DspOld
