/*
 * One-pole high-pass and low-pass filters sharing the difference equation y = b0 x + b1 x[-1] + a1
 * y[-1]. The pole comes from the cutoff, and x1 and y1 carry the state across blocks.
 */
#include "dsp/FirstOrderFilter.h"

#include <cmath>

namespace
{
// Keeps the state out of the subnormal range on silence.
constexpr double kDenormalOffset = 1e-23;
} // namespace

double FirstOrderFilter::PoleFor(double cutoffHz, int rate)
{
    // The ratio is rounded to float before the exponential. For example, 10 Hz at 48000 Hz gives a
    // = e^(-0.001309), about 0.99869.
    const float normalised = static_cast<float>(cutoffHz) / static_cast<float>(rate);
    return std::pow(2.718281828459045, -6.283185307179586 * static_cast<double>(normalised));
}

void FirstOrderFilter::SetHighPass(double cutoffHz, int rate)
{
    const double a = PoleFor(cutoffHz, rate);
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

void FirstOrderFilter::Process(double* samples, int n)
{
    double xPrevious = x1;
    double yPrevious = y1;
    for (int k = 0; k < n; ++k)
    {
        const double x = samples[k] + kDenormalOffset;
        const double y = (b0 * x + b1 * xPrevious) + a1 * yPrevious;
        xPrevious = x;
        yPrevious = y;
        samples[k] = y;
    }
    x1 = xPrevious;
    y1 = yPrevious;
}
