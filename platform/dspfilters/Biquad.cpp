/*
 * Stores the coefficients divided by a0, so the implied a0 is 1.
 */
#include "platform/dspfilters/Biquad.h"

namespace Dsp {

void Biquad::setCoefficients(double a0, double newA1, double newA2, double newB0, double newB1, double newB2)
{
    a1 = newA1 / a0;
    a2 = newA2 / a0;
    b0 = newB0 / a0;
    b1 = newB1 / a0;
    b2 = newB2 / a0;
}

} // namespace Dsp
