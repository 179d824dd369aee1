/*
 * Derives the follower's -60 dB coefficient from a sample rate and a time.
 */
#include "dsp/dynamics/EnvelopeFollower.h"

#include <cmath>

double EnvelopeFollower::SixtyDbCoefficient(int sampleRate, double timeMs)
{
    const double samples = static_cast<double>(sampleRate) * timeMs * 0.001;
    // For example, 48000 Hz and 10 ms give 480 samples, so 0.001^(1/480) ≈ 0.9857.
    return samples > 0.0 ? std::pow(0.001, 1.0 / samples) : 0.0;
}
