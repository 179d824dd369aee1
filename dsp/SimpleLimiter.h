#pragma once

#include "dsp/EnvelopeFollower.h"
#include "dsp/Limiter.h"

// Limiter with an instant attack and an exponential release: the envelope
// jumps to a rising peak and falls by 60 dB over the release time; frames
// whose envelope lies above the threshold are scaled by threshold / envelope.
class SimpleLimiter : public Limiter
{
public:
    void SetReleaseMs(double ms) override;
    void SetSampleRate(int rate) override;

protected:
    double DetectEnvelope(double peak) override;
    double ComputeGain(double envelope) override;

private:
    // Rise coefficient 0: the attack is instant.
    EnvelopeFollower envelope;
    int sampleRateCopy = 0;
};
