/*
 * Stores one stage's design normalised by a0.
 */
#include "dsp/dspold/DspOldBiquad.h"

namespace DspOld {

void Biquad::SetCoefficients(double a0, double a1, double a2, double b0, double b1, double b2)
{
    Stage& stage = stages[0];
    // An a0 of zero makes every coefficient infinite or NaN.
    stage.fb1 = -a1 / a0;
    stage.fb2 = -a2 / a0;
    stage.ff0 = b0 / a0;
    stage.ff1 = b1 / a0;
    stage.ff2 = b2 / a0;
}

} // namespace DspOld
