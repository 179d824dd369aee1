#pragma once

namespace Dsp {

// Coefficients of one second-order section, normalised so that a0 = 1.
// A fresh section passes its input unchanged.
struct Biquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;

    // Takes the coefficients in the order the cookbook-style designs produce
    // them and divides the other five by a0.
    void setCoefficients(double a0, double a1, double a2, double b0, double b1, double b2);
};

} // namespace Dsp
