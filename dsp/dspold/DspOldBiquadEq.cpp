/*
 * Designs the phase-altered peaking stage from a centre frequency, gain and Q.
 */
#include "dsp/dspold/DspOldBiquadEq.h"

#include "dsp/dspold/DspOldBiquadDesign.h"

namespace DspOld {

void BiquadEq::Setup(double normFreq, double gainDb, double q)
{
    const BiquadDesign d(normFreq);
    const double A = BiquadDesign::ShelfFactor(gainDb);
    const double alpha = d.sn / (q + q);
    // The numerator runs 1 - A alpha, -2 cos w, 1 + A alpha: the cookbook's, reversed.
    SetCoefficients(1.0 + alpha / A, -2.0 * d.cs, 1.0 - alpha / A,
                    1.0 - A * alpha, -2.0 * d.cs, 1.0 + A * alpha);
}

} // namespace DspOld
