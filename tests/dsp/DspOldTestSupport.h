#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "dsp/DspOldCascadeFilter.h"

namespace DspOldTest {

constexpr double kPi = 3.141592653589793;

// Frequency response at `normFreq` cycles per sample measured from what the
// filter does to an impulse (one channel), independent of Cascade::Response.
inline std::complex<double> MeasuredResponse(DspOld::CascadeFilter& filter, double normFreq, size_t length = 16384)
{
    std::vector<double> impulse(length, 0.0);
    impulse[0] = 1.0;
    filter.Process(length, impulse.data(), 0);
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < length; ++n)
        sum += impulse[n] * std::polar(1.0, -2.0 * kPi * normFreq * static_cast<double>(n));
    return sum;
}

// The analog frequency at which a bilinear design prewarped to `normCenter`
// shows its response at `normFreq`.
inline double WarpedRatio(double normFreq, double normCenter)
{
    return std::tan(kPi * normFreq) / std::tan(kPi * normCenter);
}

// 1/Q of the cookbook shelves for factor A and shelf slope S.
inline double ShelfInverseQ(double A, double slope)
{
    return std::sqrt((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

// Magnitude of the cookbook's analog high shelf at `ratio` times its centre.
inline double AnalogHighShelf(double ratio, double slope, double gainDb)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double k = std::sqrt(A) * ShelfInverseQ(A, slope);
    const std::complex<double> s(0.0, ratio);
    return std::abs(A * (A * s * s + k * s + 1.0) / (s * s + k * s + A));
}

} // namespace DspOldTest
