#pragma once

#include "dsp/dynamics/EnvelopeFollower.h"
#include "dsp/dynamics/Limiter.h"

#include <cmath>

// Limiter with an instant attack and an exponential release: the envelope
// jumps to a rising peak and falls by 60 dB over the release time; frames
// whose envelope lies above the threshold are scaled by threshold / envelope.
class SimpleLimiter : public Limiter
{
public:
    void SetReleaseMs(double ms) override;
    void SetSampleRate(int rate) override;

protected:
    // Defined here so that LimitBlock's frame loop takes them in.
    double DetectEnvelope(double peak) final { return envelope.Step(std::fabs(peak)); }
    double ComputeGain(double envelopeValue) final { return envelopeValue > threshold ? threshold / envelopeValue : 1.0; }
    void LimitBlock(double** io, int n) final;
    void ClearEnvelope() final { envelope.value = 0.0; }

private:
    // Rise coefficient 0: the attack is instant.
    EnvelopeFollower envelope;
    int sampleRateCopy = 0;
};
