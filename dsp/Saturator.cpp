#include "dsp/Saturator.h"

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"

namespace {

constexpr double kEmphasisFreq = 4500.0;
constexpr double kEmphasisGainDb = 3.0;
constexpr double kEmphasisSlope = 0.7;

double ApplyCurve(int curve, double x)
{
    switch (curve) {
    // Written so that NaN passes: a non-finite sample stays non-finite.
    case kCurveHardClip: return std::max(std::min(x, 1.0), -1.0);
    case kCurveTanh: return std::tanh(x);
    case kCurveSine: return std::sin(x);
    case kCurveAlgebraic: return x / std::sqrt(x * x + 1.0);
    case kCurveErf: return std::erf(x);
    default: return x;
    }
}

} // namespace

void Saturator::SetSampleRate(int rate)
{
    const double normFreq = kEmphasisFreq / static_cast<double>(rate);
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
    for (int c = 0; c < numChannels; ++c) {
        double* samples = channels[c];
        for (int j = 0; j < n; ++j) {
            double& sample = samples[j];
            const double driven = driveGain * sample;
            sample = driven;
            blockPeak = std::max(std::abs(driven), blockPeak);
            if (emphasisOn)
                preEmphasis[c].Process(1, &sample, 0);
            sample = ApplyCurve(curve, sample);
            if (emphasisOn)
                deEmphasis[c].Process(1, &sample, 0);
            if (driven != 0.0)
                minRatio = std::min(minRatio, std::abs(sample / driven));
        }
    }
}
