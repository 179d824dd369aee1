/*
 * Designs the inverted high-pass stage from a frequency and Q.
 */
#include "dsp/dspold/DspOldBiquadHp.h"

#include "dsp/dspold/DspOldBiquadDesign.h"

namespace DspOld {

void BiquadHp::Setup(double normFreq, double q)
{
    const BiquadDesign d(normFreq);
    const double alpha = d.sn / (q + q);
    const double b1 = 1.0 + d.cs;
    // The numerator is the cookbook's negated, and its terms sum to zero, so DC is blocked.
    SetCoefficients(1.0 + alpha, -2.0 * d.cs, 1.0 - alpha, -0.5 * b1, b1, -0.5 * b1);
}

} // namespace DspOld
