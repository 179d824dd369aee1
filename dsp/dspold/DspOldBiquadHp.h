#pragma once

#include "dsp/dspold/DspOldBiquad.h"

namespace DspOld {

// Cookbook high-pass with its numerator negated: the cookbook magnitude, but
// the output inverted (gain -1 at Nyquist). The tape models rely on that.
class BiquadHp : public Biquad {
public:
    void Setup(double normFreq, double q);
};

} // namespace DspOld
