#pragma once

#include <array>
#include <cstddef>

#include "dsp/dspold/DspOldCascadeFilter.h"

namespace DspOld {

// One-channel cascade filters that run one after the other over a block, as
// the tape models and the desk's emphasis bank chain them. Each filter's own
// Process runs one recursion after another, each waiting on its previous
// sample; the chain runs every stage of every filter per sample instead, so
// the processor overlaps the independent recursions. Every stage sees the same
// samples and makes the same operations in the same order as before, so the
// output is bit for bit that of the filters' Process calls in turn.
//
// The chain holds pointers to its filters; it neither owns nor copies them.
class CascadeChain {
public:
    static constexpr int kMaxFilters = 6;
    // Longer chains, and filters with other than one channel, fall back to
    // each filter's own Process.
    static constexpr int kMaxStages = 8;

    CascadeChain() = default;

    template <class... Filters>
        requires(sizeof...(Filters) <= kMaxFilters)
    explicit CascadeChain(Filters*... filtersInOrder)
        : filters{filtersInOrder...}, filterCount(static_cast<int>(sizeof...(Filters)))
    {
    }

    // ClearHistory of each filter.
    void ClearHistories() const;

    // Same result as Process(frames, samples, 0) of each filter in order.
    void Process(double* samples, size_t frames) const;

    // Two chains over two blocks of `frames` samples (a left and a right
    // channel) in one pass: each lane of the pair runs one chain. Same result
    // as first.Process and second.Process; chains of different stage counts
    // and blocks that are one and the same run one after the other. Blocks
    // must not overlap otherwise.
    static void ProcessPair(const CascadeChain& first, const CascadeChain& second, double* firstSamples,
                            double* secondSamples, size_t frames);

    // The stages of the whole chain in processing order, with their histories.
    struct StageList {
        std::array<const Stage*, kMaxStages> stages;
        std::array<double*, kMaxStages> histories;
        int count = 0;
    };

private:
    // False when a filter does not have exactly one channel or the chain has
    // more than kMaxStages stages.
    bool Gather(StageList& list) const;
    void ProcessFilterByFilter(double* samples, size_t frames) const;

    std::array<CascadeFilter*, kMaxFilters> filters{};
    int filterCount = 0;
};

} // namespace DspOld
