#include "dsp/AutoGainVU.h"

#include <cmath>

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
    const double level = std::log(largest) * kDbPerNeper + levelOffsetDb;
    StoreLevel(level);
    return level;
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
