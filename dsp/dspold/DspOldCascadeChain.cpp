#include "dsp/dspold/DspOldCascadeChain.h"

#include "dsp/common/CpuFeatures.h"
#include "simd/DoubleLanes.h"

#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "dsp/dspold/DspOldStageRecursion.h"

namespace DspOld {

namespace {

// Calls run(std::integral_constant<int, S>) with S == count, so each stage
// count gets a loop with its recursions unrolled into registers.
template <int S = 1, class Run>
void WithStageCount(int count, Run&& run)
{
    if constexpr (S <= CascadeChain::kMaxStages) {
        if (count == S)
            run(std::integral_constant<int, S>{});
        else
            WithStageCount<S + 1>(count, run);
    }
}

#if defined(__x86_64__) || defined(__i386__)

using Quad = Simd::DoubleQuad;

// The S stages of two chains, staggered: stage s runs kLag * s samples
// behind stage 0, so in each step every stage works on its own sample and
// takes in what the stage before it gave kLag steps earlier. The stages are
// then independent within a step, and with a lag of two a stage waits on the
// one before it only every other step, so the steps overlap. Quad q carries
// stages 2q and 2q + 1 of both channels (lanes: stage 2q left, right, stage
// 2q + 1 left, right). Each stage still sees its inputs in order and
// computes as StageRecursion::Step does, so the results are those of the
// stages one after the other.
constexpr int kLag = 2;

// Whether the stagger of S stages pays for itself on a block: starting and
// ending it runs kLag * (S - 1) steps at each end with part of the stages
// idle, so short blocks go faster through all stages per sample.
template <int S>
bool WorthStaggering(size_t frames)
{
    return S >= 2 && frames >= static_cast<size_t>(2 * kLag * S);
}

// Runs stage s of both chains over samples [begin, end) in place.
void RunStage(const CascadeChain::StageList& first, const CascadeChain::StageList& second, int s, double* left,
              double* right, int begin, int end)
{
    StageRecursion<DoublePair> stage(*first.stages[s], first.histories[s], *second.stages[s], second.histories[s]);
    for (int i = begin; i < end; ++i) {
        const DoublePair y = stage.Step(DoublePair(left[i], right[i]));
        left[i] = y.First();
        right[i] = y.Second();
    }
    stage.Store(first.histories[s], second.histories[s]);
}

template <int S>
__attribute__((target("avx"))) void ProcessStaggeredPairAvx(const CascadeChain::StageList& first,
                                                            const CascadeChain::StageList& second, double* left,
                                                            double* right, int frames)
{
    constexpr int kQuads = (S + 1) / 2;
    constexpr int kSpan = kLag * (S - 1);   // the last stage's lag behind stage 0
    double* const channels[] = {left, right};

    // Start the stagger: stage s takes its first kSpan - kLag * s samples alone.
    for (int s = 0; s + 1 < S; ++s)
        RunStage(first, second, s, left, right, 0, kSpan - kLag * s);

    // Coefficients and histories by quad; a missing last stage (odd S) is
    // all zeros and its output is never used.
    Quad fb1[kQuads], fb2[kQuads], ff0[kQuads], ff1[kQuads], ff2[kQuads], w1[kQuads], w2[kQuads];
    // What each stage gave in the last two steps, which the next stage takes
    // in. The stagger left stage s's on samples kSpan - kLag * s - 1 and - 2
    // in place.
    Quad out1[kQuads], out2[kQuads];
    for (int q = 0; q < kQuads; ++q)
        for (int lane = 0; lane < 4; ++lane) {
            const int s = 2 * q + lane / 2;
            const CascadeChain::StageList& list = lane % 2 == 0 ? first : second;
            const Stage* stage = s < S ? list.stages[s] : nullptr;
            const double* history = s < S ? list.histories[s] : nullptr;
            fb1[q][lane] = stage ? stage->fb1 : 0.0;
            fb2[q][lane] = stage ? stage->fb2 : 0.0;
            ff0[q][lane] = stage ? stage->ff0 : 0.0;
            ff1[q][lane] = stage ? stage->ff1 : 0.0;
            ff2[q][lane] = stage ? stage->ff2 : 0.0;
            w1[q][lane] = history ? history[0] : 0.0;
            w2[q][lane] = history ? history[1] : 0.0;
            out1[q][lane] = s + 1 < S ? channels[lane % 2][kSpan - kLag * s - 1] : 0.0;
            out2[q][lane] = s + 1 < S ? channels[lane % 2][kSpan - kLag * s - 2] : 0.0;
        }

    const Quad offset{kDenormalOffset, kDenormalOffset, kDenormalOffset, kDenormalOffset};
    constexpr int kLastLane = S % 2 == 1 ? 0 : 2;
    for (int i = kSpan; i < frames; ++i) {
        Quad x[kQuads];
        x[0] = Quad{left[i], right[i], out2[0][0], out2[0][1]};
        for (int q = 1; q < kQuads; ++q)
            x[q] = __builtin_shufflevector(out2[q - 1], out2[q], 2, 3, 4, 5);
        for (int q = 0; q < kQuads; ++q) {
            const Quad w0 = ((x[q] + fb1[q] * w1[q]) + fb2[q] * w2[q]) + offset;
            out2[q] = out1[q];
            out1[q] = (ff0[q] * w0 + ff1[q] * w1[q]) + ff2[q] * w2[q];
            w2[q] = w1[q];
            w1[q] = w0;
        }
        left[i - kSpan] = out1[kQuads - 1][kLastLane];
        right[i - kSpan] = out1[kQuads - 1][kLastLane + 1];
    }

    // Back in place: every history, and what stages 0 to S - 2 gave in the
    // last two steps, on samples frames - kLag * s - 1 and - 2.
    for (int q = 0; q < kQuads; ++q)
        for (int lane = 0; lane < 4; ++lane) {
            const int s = 2 * q + lane / 2;
            if (s >= S)
                continue;
            const CascadeChain::StageList& list = lane % 2 == 0 ? first : second;
            list.histories[s][0] = w1[q][lane];
            list.histories[s][1] = w2[q][lane];
            if (s + 1 < S) {
                channels[lane % 2][frames - kLag * s - 1] = out1[q][lane];
                channels[lane % 2][frames - kLag * s - 2] = out2[q][lane];
            }
        }

    // The code after this one is not built for AVX: with the upper halves of
    // the vector registers left in use, every SSE instruction there would be
    // slowed down, and the compiler does not clear them on its own here.
    _mm256_zeroupper();

    // End the stagger: stage s takes its last kLag * s samples.
    for (int s = 1; s < S; ++s)
        RunStage(first, second, s, left, right, frames - kLag * s, frames);
}

#endif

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
        if (filter.numChannels != 1 || filter.numStages > kMaxStages - list.count)
            return false;
        for (int s = 0; s < filter.numStages; ++s) {
            list.stages[list.count] = &filter.stages[s];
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
        for (size_t i = 0; i < frames; ++i) {
            double x = samples[i];
            for (int s = 0; s < S; ++s)
                x = stage[s].Step(x);
            samples[i] = x;
        }
        for (int s = 0; s < S; ++s)
            stage[s].Store(list.histories[s]);
    });
}

void CascadeChain::ProcessPair(const CascadeChain& first, const CascadeChain& second, double* firstSamples,
                               double* secondSamples, size_t frames)
{
    StageList firstList;
    StageList secondList;
    if (firstSamples == secondSamples || !first.Gather(firstList) || !second.Gather(secondList)
        || firstList.count != secondList.count) {
        first.Process(firstSamples, frames);
        second.Process(secondSamples, frames);
        return;
    }
    WithStageCount(firstList.count, [&](auto stageCount) {
        constexpr int S = decltype(stageCount)::value;
#if defined(__x86_64__) || defined(__i386__)
        if (WorthStaggering<S>(frames) && CpuHasAvx()) {
            ProcessStaggeredPairAvx<S>(firstList, secondList, firstSamples, secondSamples, static_cast<int>(frames));
            return;
        }
#endif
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
