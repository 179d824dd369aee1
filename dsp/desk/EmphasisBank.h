#pragma once

#include "dsp/dspold/DspOldBiquadLowShelf.h"
#include "dsp/dspold/DspOldCascadeChain.h"

// Low-frequency pre-emphasis and matching de-emphasis around the desk's soft
// clip, so the lows drive the clip harder than the highs.
class EmphasisBank
{
public:
    void SetSampleRate(int rate);
    // Restarts all four shelves from silence; the designs stay.
    void ClearHistories() const
    {
        preEmphasis.ClearHistories();
        deEmphasis.ClearHistories();
    }
    // Pre-emphasis, soft clip, de-emphasis, each over the whole block.
    void ProcessClipped(double* samples, int n);

private:
    DspOld::BiquadLowShelf<1> preEmphasis1;
    DspOld::BiquadLowShelf<1> preEmphasis2;
    DspOld::BiquadLowShelf<1> deEmphasis1;
    DspOld::BiquadLowShelf<1> deEmphasis2;
    // Each pair of shelves runs per sample in one pass.
    DspOld::CascadeChain preEmphasis{&preEmphasis1, &preEmphasis2};
    DspOld::CascadeChain deEmphasis{&deEmphasis1, &deEmphasis2};
};
