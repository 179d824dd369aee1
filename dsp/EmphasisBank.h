#pragma once

#include "dsp/DspOldBiquadLowShelf.h"

// Low-frequency pre-emphasis and matching de-emphasis around the desk's soft
// clip, so the lows drive the clip harder than the highs.
class EmphasisBank
{
public:
    void SetSampleRate(int rate);
    // Pre-emphasis, soft clip, de-emphasis, each over the whole block.
    void ProcessClipped(double* samples, int n);

private:
    DspOld::BiquadLowShelf<1> preEmphasis1;
    DspOld::BiquadLowShelf<1> preEmphasis2;
    DspOld::BiquadLowShelf<1> deEmphasis1;
    DspOld::BiquadLowShelf<1> deEmphasis2;
};
