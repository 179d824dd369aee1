/*
 * Designs the desk's one-pole sections from a cutoff and rate, writing coefficients only, so
 * histories carry over.
 */
#include "dsp/desk/FirstOrderFilter.h"

#include <cmath>

double FirstOrderFilter::PoleFor(double cutoffHz, int rate)
{
    const float normalised = static_cast<float>(cutoffHz) / static_cast<float>(rate);
    // For example, 10 Hz at 44100 gives a ≈ 0.99858.
    return std::pow(2.718281828459045, -6.283185307179586 * static_cast<double>(normalised));
}

void FirstOrderFilter::SetHighPass(double cutoffHz, int rate)
{
    const double a = PoleFor(cutoffHz, rate);
    // Zero at DC; at half the rate the gain is (b0 - b1) / (1 + a) = 1.
    b0 = (1.0 + a) * 0.5;
    b1 = (1.0 + a) * -0.5;
    a1 = a;
}

void FirstOrderFilter::SetLowPass(double cutoffHz, int rate)
{
    const double a = PoleFor(cutoffHz, rate);
    b0 = 1.0 - a;
    b1 = 0.0;
    a1 = a;
}
