#pragma once

#include "dsp/dspold/DspOldCascadeSpace.h"

namespace DspOld {

// A cascade of exactly one stage, the base of the four one-stage designs.
// The designs write the current coefficients only: the stage count, the
// ramp and any filter history are left as they are.
class Biquad : public CascadeSpace<1> {
public:
    Biquad() { numStages = 1; }

protected:
    // Stores the cookbook coefficients b/a normalised by a0.
    void SetCoefficients(double a0, double a1, double a2, double b0, double b1, double b2);
};

} // namespace DspOld
