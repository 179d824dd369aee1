#include "dsp/meters/AutoGainVU.h"

#include <cmath>

#include <emmintrin.h>

namespace
{
// +3.9 dB on the rectified sample: exp(3.9 * ln(10) / 20).
constexpr double kDetectorInputGain = 1.566751070108135;
constexpr double kFollowerTimeMs = 300.0;
// 20 / ln(10): natural logarithm to decibels.
constexpr double kDbPerNeper = 8.685889638065037;
}

double AutoGainVU::Measure(double** channelArrays, int n)
{
    // Both followers rise and fall alike (SetDetectorSampleRate), so each
    // step is a fixed one-pole update and needs no comparison with its state.
    const double c1 = stage1.riseCoefficient;
    const double c2 = stage2.riseCoefficient;
    const double d1 = 1.0 - c1;
    const double d2 = 1.0 - c2;
    double v1 = stage1.value;
    double v2 = stage2.value;
    double largest = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // The loudest channel of the frame drives the followers.
        double pick = 0.0;
        for (int j = 0; j < channels; ++j)
            pick = std::fmax(pick, std::fabs(channelArrays[j][k]));

        v1 = d1 * (pick * kDetectorInputGain) + c1 * v1;
        v2 = d2 * v1 + c2 * v2;
        largest = v2 > largest ? v2 : largest;
    }
    stage1.value = v1;
    stage2.value = v2;
    const double level = LevelDb(largest);
    StoreLevel(level);
    return level;
}

double AutoGainVU::LevelDb(double largest) const
{
    return std::log(largest) * kDbPerNeper + levelOffsetDb;
}

void AutoGainVU::ProcessPair(AutoGainVU& left, AutoGainVU& right, double* l, double* r, int n)
{
    if (&left == &right || l == r || left.channels != 1 || right.channels != 1)
    {
        left.Process(&l, n);
        right.Process(&r, n);
        return;
    }
    // Lane 0 left, lane 1 right; the same steps as Measure, where fmax(0, |x|)
    // is max(|x|, 0) (0 for NaN) and the running maximum keeps the old value
    // unless the new one is larger.
    const __m128d c1 = _mm_set_pd(right.stage1.riseCoefficient, left.stage1.riseCoefficient);
    const __m128d c2 = _mm_set_pd(right.stage2.riseCoefficient, left.stage2.riseCoefficient);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d d1 = _mm_sub_pd(one, c1);
    const __m128d d2 = _mm_sub_pd(one, c2);
    const __m128d inputGain = _mm_set1_pd(kDetectorInputGain);
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d zero = _mm_setzero_pd();
    __m128d v1 = _mm_set_pd(right.stage1.value, left.stage1.value);
    __m128d v2 = _mm_set_pd(right.stage2.value, left.stage2.value);
    __m128d largest = zero;
    for (int k = 0; k < n; ++k)
    {
        const __m128d pick = _mm_max_pd(_mm_andnot_pd(signBit, _mm_set_pd(r[k], l[k])), zero);
        v1 = _mm_add_pd(_mm_mul_pd(d1, _mm_mul_pd(pick, inputGain)), _mm_mul_pd(c1, v1));
        v2 = _mm_add_pd(_mm_mul_pd(d2, v1), _mm_mul_pd(c2, v2));
        largest = _mm_max_pd(v2, largest);
    }
    _mm_storel_pd(&left.stage1.value, v1);
    _mm_storeh_pd(&right.stage1.value, v1);
    _mm_storel_pd(&left.stage2.value, v2);
    _mm_storeh_pd(&right.stage2.value, v2);
    double largestLeft;
    double largestRight;
    _mm_storel_pd(&largestLeft, largest);
    _mm_storeh_pd(&largestRight, largest);
    left.StoreLevel(left.LevelDb(largestLeft));
    left.ApplyGainIfOn(&l, n);
    right.StoreLevel(right.LevelDb(largestRight));
    right.ApplyGainIfOn(&r, n);
}

void AutoGainVU::SetLevelOffsetDb(double dB)
{
    levelOffsetDb = dB;
}

void AutoGainVU::SetDetectorSampleRate(int rate)
{
    const double coefficient = EnvelopeFollower::SixtyDbCoefficient(rate, kFollowerTimeMs);
    for (EnvelopeFollower* stage : {&stage1, &stage2})
    {
        stage->riseCoefficient = coefficient;
        stage->fallCoefficient = coefficient;
    }
}

void AutoGainVU::ResetDetector()
{
    stage1.value = 0.0;
    stage2.value = 0.0;
}
