#pragma once

#include "dsp/dspold/DspOldBiquad.h"

namespace DspOld {

// Cookbook peaking filter with b0 and b2 exchanged: the reversed numerator
// mirrors each zero to its reciprocal, which keeps the cookbook magnitude
// (10^(gainDb/20) at the centre) and changes only the phase. At 0 dB it is
// a second-order all-pass, not the identity.
class BiquadEq : public Biquad {
public:
    void Setup(double normFreq, double gainDb, double q);
};

} // namespace DspOld
