#pragma once

#include "dsp/dspold/DspOldBiquad.h"

namespace DspOld {

// Cookbook low shelf; `slope` is the cookbook shelf slope S, not a Q.
class BiquadLs : public Biquad {
public:
    void Setup(double normFreq, double gainDb, double slope);
};

} // namespace DspOld
