#include "dsp/Saturator.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "dsp/Decibels.h"
#include "dsp/DspOldStageRecursion.h"
#include "dsp/StageFrequency.h"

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

// Frames per step; small enough for the processor to overlap the steps.
constexpr int kChunk = 8;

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

// Runs `Lanes` channels (1, or 2 at once) from channel `first` through drive,
// pre-emphasis, curve, de-emphasis and the measurements. A few frames at a
// time go through each step, so that the curve's library calls run back to
// back while the shelves keep their histories in registers; the shelves of
// two channels share a DoublePair, which rounds each lane as a one-channel
// shelf does. Every channel gets exactly the samples it would get alone.
template <int Curve, bool Emphasis, int Lanes>
void ProcessChannels(Saturator& saturator, double** channels, int first, int n, ChannelMeasure (&measure)[Lanes])
{
    auto pre = LoadShelf<Lanes>(saturator.preEmphasis, first);
    auto de = LoadShelf<Lanes>(saturator.deEmphasis, first);
    const double drive = saturator.driveGain;
    double* block[Lanes];
    for (int lane = 0; lane < Lanes; ++lane)
        block[lane] = channels[first + lane];

    for (int start = 0; start < n; start += kChunk) {
        const int m = std::min(kChunk, n - start);
        double shaped[Lanes][kChunk];
        for (int j = 0; j < m; ++j) {
            double x[Lanes];
            for (int lane = 0; lane < Lanes; ++lane) {
                x[lane] = drive * block[lane][start + j];
                block[lane][start + j] = x[lane];
                measure[lane].AddDriven(x[lane]);
            }
            if constexpr (Emphasis)
                StepShelf<Lanes>(pre, x);
            for (int lane = 0; lane < Lanes; ++lane)
                shaped[lane][j] = x[lane];
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            for (int j = 0; j < m; ++j)
                shaped[lane][j] = ApplyCurve<Curve>(shaped[lane][j]);
        }
        for (int j = 0; j < m; ++j) {
            double x[Lanes];
            for (int lane = 0; lane < Lanes; ++lane)
                x[lane] = shaped[lane][j];
            if constexpr (Emphasis)
                StepShelf<Lanes>(de, x);
            for (int lane = 0; lane < Lanes; ++lane) {
                measure[lane].AddOutput(block[lane][start + j], x[lane]);
                block[lane][start + j] = x[lane];
            }
        }
    }
    if constexpr (Emphasis) {
        StoreShelf<Lanes>(pre, saturator.preEmphasis, first);
        StoreShelf<Lanes>(de, saturator.deEmphasis, first);
    }
}

// Channels two at a time, the last odd one alone. The measurements come out
// as if the channels ran one after the other.
template <int Curve, bool Emphasis>
void ProcessAll(Saturator& saturator, double** channels, int n)
{
    int c = 0;
    for (; c + 1 < saturator.numChannels; c += 2) {
        if (channels[c] == channels[c + 1])
            break; // one block twice runs channel after channel, as below
        // The second channel's peak starts from 0 here and is folded into the
        // running peak afterwards: after a NaN the fold no longer depends on
        // where it started, and otherwise it is the larger of the two (or the
        // second channel's own when the running peak is NaN).
        ChannelMeasure measure[2] = {{saturator.blockPeak, saturator.minRatio}, {0.0, saturator.minRatio}};
        ProcessChannels<Curve, Emphasis, 2>(saturator, channels, c, n, measure);
        saturator.blockPeak = measure[1].sawNaN ? measure[1].peak : std::max(measure[1].peak, measure[0].peak);
        saturator.minRatio = std::min(measure[0].minRatio, measure[1].minRatio);
    }
    for (; c < saturator.numChannels; ++c) {
        ChannelMeasure measure[1] = {{saturator.blockPeak, saturator.minRatio}};
        ProcessChannels<Curve, Emphasis, 1>(saturator, channels, c, n, measure);
        saturator.blockPeak = measure[0].peak;
        saturator.minRatio = measure[0].minRatio;
    }
}

template <int Curve>
void ProcessWithCurve(Saturator& saturator, double** channels, int n)
{
    if (saturator.emphasisOn)
        ProcessAll<Curve, true>(saturator, channels, n);
    else
        ProcessAll<Curve, false>(saturator, channels, n);
}

} // namespace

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
    case kCurveHardClip: ProcessWithCurve<kCurveHardClip>(*this, channels, n); break;
    case kCurveTanh: ProcessWithCurve<kCurveTanh>(*this, channels, n); break;
    case kCurveSine: ProcessWithCurve<kCurveSine>(*this, channels, n); break;
    case kCurveAlgebraic: ProcessWithCurve<kCurveAlgebraic>(*this, channels, n); break;
    case kCurveErf: ProcessWithCurve<kCurveErf>(*this, channels, n); break;
    default: ProcessWithCurve<kCurvePassThrough>(*this, channels, n); break;
    }
}
