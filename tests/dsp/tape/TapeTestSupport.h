#pragma once

// Closed-form magnitudes and measurement helpers shared by the tape and desk
// tests. The closed forms are the analogue prototypes mapped by the prewarped
// bilinear transform, evaluated here independently of the filter code.

#include "tests/FilterClosedForms.h"
#include "tests/TestSignals.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

#include <cmath>
#include <complex>
#include <vector>

namespace tape_test
{
// Frequency ratio after prewarping: tan(pi f / fs) / tan(pi f0 / fs).
inline double WarpedRatio(double f, double f0, double fs)
{
    return DspOldTest::WarpedRatio(f / fs, f0 / fs);
}

// Cookbook high-pass s^2 / (s^2 + s/Q + 1).
inline double RbjHighPassMagnitude(double f, double f0, double q, double fs)
{
    const double o = WarpedRatio(f, f0, fs);
    const double real = 1.0 - o * o;
    return o * o / std::sqrt(real * real + (o / q) * (o / q));
}

// Cookbook peak (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1), A = 10^(dB/40).
inline double RbjPeakMagnitude(double f, double f0, double gainDb, double q, double fs)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double o = WarpedRatio(f, f0, fs);
    const double real = (1.0 - o * o) * (1.0 - o * o);
    const double numerator = real + (o * a / q) * (o * a / q);
    const double denominator = real + (o / (a * q)) * (o / (a * q));
    return std::sqrt(numerator / denominator);
}

inline double ButterworthLowPassMagnitude(double f, double fc, int order, double fs)
{
    return FilterClosedForms::ButterworthLowPass(WarpedRatio(f, fc, fs), order);
}

inline double ButterworthHighPassMagnitude(double f, double fc, int order, double fs)
{
    return 1.0 / std::sqrt(1.0 + std::pow(1.0 / WarpedRatio(f, fc, fs), 2 * order));
}

using test_signals::MagnitudeAt;
} // namespace tape_test
