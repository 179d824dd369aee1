#pragma once

#include <cmath>

namespace DspOld {

// Quantities the cookbook designs share, for a frequency in cycles per sample.
struct BiquadDesign {
    explicit BiquadDesign(double normFreq)
        : w(6.283185307179586 * normFreq), cs(std::cos(w)), sn(std::sin(w))
    {
    }

    // Square root of the linear gain; taken with pow, as the designs always have.
    static double ShelfFactor(double gainDb) { return std::pow(10.0, gainDb / 40.0); }

    // The shelves' alpha for cookbook shelf slope S and factor A.
    double ShelfAlpha(double A, double slope) const
    {
        return (sn * 0.5) * std::sqrt((1.0 / slope - 1.0) * (1.0 / A + A) + 2.0);
    }

    double w;
    double cs;
    double sn;
};

} // namespace DspOld
