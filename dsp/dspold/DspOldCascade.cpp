/*
 * Evaluates a cascade's frequency response by multiplying every stage's numerator and denominator
 * at one frequency, then dividing once.
 */
#include "dsp/dspold/DspOldCascade.h"

#include <cmath>

#include "dsp/dspold/DspOldComplexDivide.h"

namespace DspOld {

std::complex<double> Cascade::Response(double w) const
{
    // z1 is e^-jw and z2 is e^-2jw. At w = 0 both are 1, so each stage contributes its plain
    // coefficient sums.
    const std::complex<double> z1(std::cos(w), -std::sin(w));
    const std::complex<double> z2(std::cos(-2.0 * w), std::sin(-2.0 * w));
    std::complex<double> numerator(1.0, 0.0);
    std::complex<double> denominator(1.0, 0.0);
    for (int i = 0; i < numStages; ++i) {
        const Stage& stage = stages[i];
        numerator *= stage.ff0 + stage.ff1 * z1 + stage.ff2 * z2;
        // The feedback terms are subtracted because the recursion adds fb1 w1 + fb2 w2 to its
        // input.
        denominator *= 1.0 - stage.fb1 * z1 - stage.fb2 * z2;
    }
    return DivideOrNaN(numerator, denominator);
}

} // namespace DspOld
