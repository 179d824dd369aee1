/*
 * Keeps the envelope's release coefficient in step with both rate and release time, and limits
 * each frame by turning its peak into an envelope, then a gain.
 */
#include "dsp/dynamics/SimpleLimiter.h"

void SimpleLimiter::SetReleaseMs(double ms)
{
    releaseMs = ms;
    envelope.fallCoefficient = EnvelopeFollower::SixtyDbCoefficient(sampleRateCopy, ms);
}

void SimpleLimiter::SetSampleRate(int rate)
{
    Limiter::SetSampleRate(rate);
    // Kept so that a later SetReleaseMs redesigns the release at this rate.
    sampleRateCopy = rate;
    envelope.fallCoefficient = EnvelopeFollower::SixtyDbCoefficient(rate, releaseMs);
}

void SimpleLimiter::LimitBlock(double** io, int n)
{
    LimitFrames(io, n, [this](double peak) { return ComputeGain(DetectEnvelope(peak)); });
}
