/*
 * Supplies the base limiter's envelope and gain hooks with an instant-attack follower and a
 * threshold ratio, keeping its own copy of the rate for the release coefficient.
 */
#include "dsp/SimpleLimiter.h"

#include <cmath>

void SimpleLimiter::SetReleaseMs(double ms)
{
    releaseMs = ms;
    envelope.fallCoefficient = EnvelopeFollower::SixtyDbCoefficient(sampleRateCopy, ms);
}

void SimpleLimiter::SetSampleRate(int rate)
{
    Limiter::SetSampleRate(rate);
    sampleRateCopy = rate;
    envelope.fallCoefficient = EnvelopeFollower::SixtyDbCoefficient(rate, releaseMs);
}

double SimpleLimiter::DetectEnvelope(double peak)
{
    return envelope.Step(std::fabs(peak));
}

double SimpleLimiter::ComputeGain(double envelopeValue)
{
    // For example, a threshold of 0.5 against an envelope of 0.8 gives a gain of 0.625.
    return envelopeValue > threshold ? threshold / envelopeValue : 1.0;
}
