#include "dsp/dynamics/Saturator.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <emmintrin.h>

#include "dsp/common/Decibels.h"
#include "dsp/dspold/DspOldStageRecursion.h"
#include "dsp/common/StageFrequency.h"

namespace {

constexpr double kEmphasisFreq = 4500.0;
constexpr double kEmphasisGainDb = 3.0;
constexpr double kEmphasisSlope = 0.7;
// Marks a curve value outside SaturatorCurve: the sample passes unchanged.
constexpr int kCurvePassThrough = -1;

template <int Curve>
double ApplyCurve(double x)
{
    // Written so that NaN passes: a non-finite sample stays non-finite.
    if constexpr (Curve == kCurveHardClip)
        return std::max(std::min(x, 1.0), -1.0);
    else if constexpr (Curve == kCurveTanh)
        return std::tanh(x);
    else if constexpr (Curve == kCurveSine)
        return std::sin(x);
    else if constexpr (Curve == kCurveAlgebraic)
        return x / std::sqrt(x * x + 1.0);
    else if constexpr (Curve == kCurveErf)
        return std::erf(x);
    else
        return x;
}

// The block measurements of one channel. `peak` folds exactly as the
// sequential max(|d|, peak) does, NaN included: a NaN sample takes over the
// peak, and the next sample takes over from a NaN.
struct ChannelMeasure {
    double peak;
    double minRatio;
    bool sawNaN = false;

    void AddDriven(double driven)
    {
        peak = std::max(std::abs(driven), peak);
        sawNaN = sawNaN || std::isnan(driven);
    }

    void AddOutput(double driven, double output)
    {
        if (driven != 0.0)
            minRatio = std::min(minRatio, std::abs(output / driven));
    }
};

// The measurements of two channels at once, lane 0 the first. Each lane
// folds exactly as ChannelMeasure does: max_pd(peak, |d|) keeps the peak only
// when it is larger, so a NaN on either side gives |d|; min_pd(r, minRatio)
// takes r only when it is smaller, so a NaN ratio is skipped. A driven 0
// needs no test: it gives a ratio of infinity or NaN, never taken either.
struct PairMeasure {
    __m128d peak;
    __m128d minRatio;
    __m128d sawNaN;

    explicit PairMeasure(const ChannelMeasure (&measure)[2])
        : peak(_mm_set_pd(measure[1].peak, measure[0].peak))
        , minRatio(_mm_set_pd(measure[1].minRatio, measure[0].minRatio))
        , sawNaN(_mm_castsi128_pd(_mm_set_epi64x(measure[1].sawNaN ? -1 : 0, measure[0].sawNaN ? -1 : 0)))
    {
    }

    static __m128d Abs(__m128d x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }

    void AddDriven(__m128d driven)
    {
        peak = _mm_max_pd(peak, Abs(driven));
        sawNaN = _mm_or_pd(sawNaN, _mm_cmpunord_pd(driven, driven));
    }

    void AddOutput(__m128d driven, __m128d output)
    {
        minRatio = _mm_min_pd(Abs(_mm_div_pd(output, driven)), minRatio);
    }

    void StoreTo(ChannelMeasure (&measure)[2]) const
    {
        _mm_storel_pd(&measure[0].peak, peak);
        _mm_storeh_pd(&measure[1].peak, peak);
        _mm_storel_pd(&measure[0].minRatio, minRatio);
        _mm_storeh_pd(&measure[1].minRatio, minRatio);
        const int nanLanes = _mm_movemask_pd(sawNaN);
        measure[0].sawNaN = (nanLanes & 1) != 0;
        measure[1].sawNaN = (nanLanes & 2) != 0;
    }
};

// One channel's measurements, or two channels' side by side.
template <int Lanes>
struct LaneMeasure {
    ChannelMeasure& measure;

    explicit LaneMeasure(ChannelMeasure (&m)[1]) : measure(m[0]) {}
    void AddDriven(const double (&driven)[1]) { measure.AddDriven(driven[0]); }
    void AddOutput(const double (&driven)[1], const double (&output)[1]) { measure.AddOutput(driven[0], output[0]); }
    void StoreTo(ChannelMeasure (&)[1]) const {}
};

template <>
struct LaneMeasure<2> {
    PairMeasure pair;

    explicit LaneMeasure(ChannelMeasure (&m)[2]) : pair(m) {}
    void AddDriven(const double (&driven)[2]) { pair.AddDriven(_mm_set_pd(driven[1], driven[0])); }
    void AddOutput(const double (&driven)[2], const double (&output)[2])
    {
        pair.AddOutput(_mm_set_pd(driven[1], driven[0]), _mm_set_pd(output[1], output[0]));
    }
    void StoreTo(ChannelMeasure (&m)[2]) const { pair.StoreTo(m); }
};

// Frames per step; small enough for the processor to overlap the steps.
constexpr int kChunk = 16;

template <int Lanes>
using LaneValue = std::conditional_t<Lanes == 2, DspOld::DoublePair, double>;

template <int Lanes>
DspOld::StageRecursion<LaneValue<Lanes>> LoadShelf(DspOld::BiquadHighShelf<1>* shelves, int first)
{
    if constexpr (Lanes == 2)
        return {shelves[first].stages[0], shelves[first].history, shelves[first + 1].stages[0], shelves[first + 1].history};
    else
        return {shelves[first].stages[0], shelves[first].history};
}

template <int Lanes>
void StoreShelf(const DspOld::StageRecursion<LaneValue<Lanes>>& shelf, DspOld::BiquadHighShelf<1>* shelves, int first)
{
    if constexpr (Lanes == 2)
        shelf.Store(shelves[first].history, shelves[first + 1].history);
    else
        shelf.Store(shelves[first].history);
}

template <int Lanes>
void StepShelf(DspOld::StageRecursion<LaneValue<Lanes>>& shelf, double (&x)[Lanes])
{
    if constexpr (Lanes == 2) {
        const DspOld::DoublePair y = shelf.Step(DspOld::DoublePair(x[0], x[1]));
        x[0] = y.First();
        x[1] = y.Second();
    } else {
        x[0] = shelf.Step(x[0]);
    }
}

template <int Curve, int Lanes>
void ShapeChunk(double (&shaped)[Lanes][kChunk], int m)
{
    for (int lane = 0; lane < Lanes; ++lane)
        for (int j = 0; j < m; ++j)
            shaped[lane][j] = ApplyCurve<Curve>(shaped[lane][j]);
}

// Runs `Lanes` channels (1, or 2 at once) from channel `first` through drive,
// pre-emphasis, curve, de-emphasis and the measurements. A few frames at a
// time go through each step, so that the curve's library calls run back to
// back while the shelves keep their histories in registers; the shelves of
// two channels share a DoublePair, which rounds each lane as a one-channel
// shelf does. The pre-emphasis of one chunk runs in the same loop as the
// de-emphasis of the chunk before it: the two recursions do not depend on
// each other, so the processor overlaps them. Every channel gets exactly the
// samples it would get alone.
template <int Curve, bool Emphasis, int Lanes>
void ProcessChannels(DspOld::BiquadHighShelf<1>* preEmphasis, DspOld::BiquadHighShelf<1>* deEmphasis, double drive,
                     double** channels, int first, int n, ChannelMeasure (&measure)[Lanes])
{
    auto pre = LoadShelf<Lanes>(preEmphasis, first);
    auto de = LoadShelf<Lanes>(deEmphasis, first);
    double* block[Lanes];
    for (int lane = 0; lane < Lanes; ++lane)
        block[lane] = channels[first + lane];
    LaneMeasure<Lanes> lanes(measure);

    // Drive and pre-emphasis of frame `at`, into shaped[.][j].
    auto front = [&](int at, double (&shaped)[Lanes][kChunk], int j) {
        double x[Lanes];
        for (int lane = 0; lane < Lanes; ++lane) {
            x[lane] = drive * block[lane][at];
            block[lane][at] = x[lane];
        }
        lanes.AddDriven(x);
        if constexpr (Emphasis)
            StepShelf<Lanes>(pre, x);
        for (int lane = 0; lane < Lanes; ++lane)
            shaped[lane][j] = x[lane];
    };
    // De-emphasis of the shaped frame shaped[.][j], written back to frame `at`.
    auto back = [&](int at, const double (&shaped)[Lanes][kChunk], int j) {
        double x[Lanes];
        for (int lane = 0; lane < Lanes; ++lane)
            x[lane] = shaped[lane][j];
        if constexpr (Emphasis)
            StepShelf<Lanes>(de, x);
        double driven[Lanes];
        for (int lane = 0; lane < Lanes; ++lane) {
            driven[lane] = block[lane][at];
            block[lane][at] = x[lane];
        }
        lanes.AddOutput(driven, x);
    };

    double shaped[2][Lanes][kChunk];
    int current = 0;
    int m = std::min(kChunk, n);
    for (int j = 0; j < m; ++j)
        front(j, shaped[current], j);
    ShapeChunk<Curve, Lanes>(shaped[current], m);
    for (int start = kChunk; start < n; start += kChunk) {
        // The chunk before this one is whole.
        const int shapedStart = start - kChunk;
        const int next = 1 - current;
        m = std::min(kChunk, n - start);
        for (int j = 0; j < m; ++j) {
            front(start + j, shaped[next], j);
            back(shapedStart + j, shaped[current], j);
        }
        for (int j = m; j < kChunk; ++j)
            back(shapedStart + j, shaped[current], j);
        ShapeChunk<Curve, Lanes>(shaped[next], m);
        current = next;
    }
    const int lastStart = (n - 1) / kChunk * kChunk;
    for (int j = 0; j < m; ++j)
        back(lastStart + j, shaped[current], j);

    lanes.StoreTo(measure);
    if constexpr (Emphasis) {
        StoreShelf<Lanes>(pre, preEmphasis, first);
        StoreShelf<Lanes>(de, deEmphasis, first);
    }
}

} // namespace

// Channels two at a time, the last odd one alone. The measurements come out
// as if the channels ran one after the other.
template <int Curve, bool Emphasis>
void Saturator::ProcessAll(double** channels, int n)
{
    int c = 0;
    for (; c + 1 < numChannels; c += 2) {
        if (channels[c] == channels[c + 1])
            break; // one block twice runs channel after channel, as below
        // The second channel's peak starts from 0 here and is folded into the
        // running peak afterwards: after a NaN the fold no longer depends on
        // where it started, and otherwise it is the larger of the two (or the
        // second channel's own when the running peak is NaN).
        ChannelMeasure measure[2] = {{blockPeak, minRatio}, {0.0, minRatio}};
        ProcessChannels<Curve, Emphasis, 2>(preEmphasis, deEmphasis, driveGain, channels, c, n, measure);
        blockPeak = measure[1].sawNaN ? measure[1].peak : std::max(measure[1].peak, measure[0].peak);
        minRatio = std::min(measure[0].minRatio, measure[1].minRatio);
    }
    for (; c < numChannels; ++c) {
        ChannelMeasure measure[1] = {{blockPeak, minRatio}};
        ProcessChannels<Curve, Emphasis, 1>(preEmphasis, deEmphasis, driveGain, channels, c, n, measure);
        blockPeak = measure[0].peak;
        minRatio = measure[0].minRatio;
    }
}

template <int Curve>
void Saturator::ProcessWithCurve(double** channels, int n)
{
    if (emphasisOn)
        ProcessAll<Curve, true>(channels, n);
    else
        ProcessAll<Curve, false>(channels, n);
}

void Saturator::SetSampleRate(int rate)
{
    // At hosts of 9000 Hz and below 4500 Hz is no longer below half the rate.
    const double normFreq = StageFrequency(kEmphasisFreq, rate);
    for (int i = 0; i < kMaxSaturatorChannels; ++i) {
        preEmphasis[i].Setup(normFreq, kEmphasisGainDb, kEmphasisSlope);
        deEmphasis[i].Setup(normFreq, -kEmphasisGainDb, kEmphasisSlope);
    }
}

double Saturator::SetDriveDb(double dB)
{
    driveGain = DbToGain(dB);
    return driveGain;
}

void Saturator::ClearHistories()
{
    for (int c = 0; c < kMaxSaturatorChannels; ++c)
    {
        preEmphasis[c].ClearHistory();
        deEmphasis[c].ClearHistory();
    }
}

void Saturator::SetChannels(int n)
{
    numChannels = std::clamp(n, 0, kMaxSaturatorChannels);
}

void Saturator::SetCurve(int newCurve)
{
    curve = newCurve;
}

void Saturator::SetEmphasis(bool on)
{
    emphasisOn = on;
}

void Saturator::Process(double** channels, int n)
{
    minRatio = 1.0;
    blockPeak = 0.0;
    if (n <= 0)
        return;
    switch (curve) {
    case kCurveHardClip: ProcessWithCurve<kCurveHardClip>(channels, n); break;
    case kCurveTanh: ProcessWithCurve<kCurveTanh>(channels, n); break;
    case kCurveSine: ProcessWithCurve<kCurveSine>(channels, n); break;
    case kCurveAlgebraic: ProcessWithCurve<kCurveAlgebraic>(channels, n); break;
    case kCurveErf: ProcessWithCurve<kCurveErf>(channels, n); break;
    default: ProcessWithCurve<kCurvePassThrough>(channels, n); break;
    }
}
