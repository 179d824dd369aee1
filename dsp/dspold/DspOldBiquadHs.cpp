/*
 * Designs a high-shelf biquad from a normalised frequency, a gain in decibels and a shelf slope
 * with the audio-cookbook formulas, then passes the six coefficients to SetCoefficients.
 */
#include "dsp/dspold/DspOldBiquadHs.h"

#include "dsp/dspold/DspOldBiquadDesign.h"

namespace DspOld {

void BiquadHs::Setup(double normFreq, double gainDb, double slope)
{
    const BiquadDesign d(normFreq);
    const double A = BiquadDesign::ShelfFactor(gainDb);
    // Adding sqrt(A) to itself gives the cookbook's 2 sqrt(A) factor. Beta is added to or
    // subtracted from the outer coefficients.
    const double beta = d.ShelfAlpha(A, slope) * (std::sqrt(A) + std::sqrt(A));
    SetCoefficients((A + 1.0) - (A - 1.0) * d.cs + beta,
                    2.0 * ((A - 1.0) - (A + 1.0) * d.cs),
                    (A + 1.0) - (A - 1.0) * d.cs - beta,
                    A * ((A + 1.0) + (A - 1.0) * d.cs + beta),
                    -2.0 * A * ((A - 1.0) + (A + 1.0) * d.cs),
                    A * ((A + 1.0) + (A - 1.0) * d.cs - beta));
}

} // namespace DspOld
