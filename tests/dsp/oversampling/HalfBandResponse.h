#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "dsp/oversampling/HalfBandCoefficients.h"

// The coefficients of the N-coefficient stage, as the functions below take them.
template <std::size_t N>
std::vector<double> CoefficientTable()
{
    const auto& table = HalfBandCoefficientsFor<N>();
    return {table.begin(), table.end()};
}

// Frequency response of a polyphase half-band stage, worked out from its
// allpass coefficients: 0.5 (A0(z^2) + z^-1 A1(z^2)), where path p is the
// product of the sections (c + z^-2) / (1 + c z^-2) of the coefficients with
// index p, p + 2, ... The frequency f is relative to the stage's high rate.
inline std::complex<double> HalfBandResponse(const std::vector<double>& coefficients, double f)
{
    const double pi = 3.141592653589793;
    const std::complex<double> zInvHigh = std::polar(1.0, -2.0 * pi * f);
    const std::complex<double> zInvLow = zInvHigh * zInvHigh;
    std::complex<double> paths[2] = {1.0, 1.0};
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        paths[k % 2] *= (coefficients[k] + zInvLow) / (1.0 + coefficients[k] * zInvLow);
    return 0.5 * (paths[0] + zInvHigh * paths[1]);
}

// Group delay at DC in high-rate samples. A section delays DC by
// (1 - c) / (1 + c) low-rate samples; the two unit-magnitude paths add with
// the mean of their phases, so the stage's delay is the mean of the paths'.
inline double HalfBandDcDelay(const std::vector<double>& coefficients)
{
    double paths[2] = {0.0, 1.0};
    for (std::size_t k = 0; k < coefficients.size(); ++k)
        paths[k % 2] += 2.0 * (1.0 - coefficients[k]) / (1.0 + coefficients[k]);
    return 0.5 * (paths[0] + paths[1]);
}
