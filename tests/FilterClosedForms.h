#pragma once

#include "platform/dspfilters/Biquad.h"
#include "tests/TestSignals.h"

#include <cmath>
#include <complex>

// Responses of the filter designs, written from their analog prototypes so
// that tests can hold the designs' coefficients and outputs against them.
namespace FilterClosedForms {

using Complex = std::complex<double>;

inline double Db(double magnitude)
{
    return 20.0 * std::log10(magnitude);
}

// The analog frequency W at which a bilinear design with its corner
// prewarped to fc shows what it does at f: W = tan(w/2) / tan(wc/2).
inline double Warped(double f, double fc, double rate)
{
    return std::tan(kPi * f / rate) / std::tan(kPi * fc / rate);
}

// The analog Q of a cookbook design given a bandwidth in octaves between
// its -3 dB points (band-pass, band-stop) or half-gain points (bell).
inline double QFromOctaves(double octaves, double fc, double rate)
{
    const double w0 = 2.0 * kPi * fc / rate;
    return 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / std::sin(w0)));
}

// The analog Q of a cookbook shelf with slope S at shelf factor a = 10^(dB/40).
inline double ShelfQ(double a, double slope)
{
    return 1.0 / std::sqrt((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
}

// The second-order analog prototypes at s = jW.
inline Complex Denominator(double w, double q)
{
    return Complex(1.0 - w * w, w / q);
}

inline Complex RbjLowPass(double w, double q)
{
    return 1.0 / Denominator(w, q);
}

inline Complex RbjHighPass(double w, double q)
{
    return -w * w / Denominator(w, q);
}

inline Complex RbjBandPass(double w, double q)
{
    return Complex(0.0, w / q) / Denominator(w, q);
}

inline Complex RbjBandStop(double w, double q)
{
    return (1.0 - w * w) / Denominator(w, q);
}

inline Complex RbjAllPass(double w, double q)
{
    return std::conj(Denominator(w, q)) / Denominator(w, q);
}

inline Complex RbjLowShelf(double w, double a, double q)
{
    const Complex s(0.0, w);
    const double k = std::sqrt(a) / q;
    return a * (s * s + k * s + a) / (a * s * s + k * s + 1.0);
}

inline Complex RbjHighShelf(double w, double a, double q)
{
    const Complex s(0.0, w);
    const double k = std::sqrt(a) / q;
    return a * (a * s * s + k * s + 1.0) / (s * s + k * s + a);
}

inline Complex RbjBell(double w, double a, double q)
{
    const Complex s(0.0, w);
    return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0);
}

inline double ButterworthLowPass(double w, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(w, 2 * order));
}

inline double ButterworthHighPass(double w, int order)
{
    return 1.0 / std::sqrt(1.0 + std::pow(w, -2 * order));
}

inline double ButterworthLowShelf(double w, int order, double gainDb)
{
    const double g = std::pow(10.0, gainDb / 20.0);
    const double w2n = std::pow(w, 2 * order);
    return std::sqrt((w2n + g) / (w2n + 1.0 / g));
}

inline double ButterworthHighShelf(double w, int order, double gainDb)
{
    const double g = std::pow(10.0, gainDb / 20.0);
    const double w2n = std::pow(w, 2 * order);
    return std::sqrt((1.0 + g * w2n) / (1.0 + w2n / g));
}

// Response of a cascade of sections at w radians per sample.
inline Complex CascadeResponse(const Dsp::Biquad* stages, int numStages, double w)
{
    const Complex zInv = std::polar(1.0, -w);
    Complex response = 1.0;
    for (int i = 0; i < numStages; ++i)
    {
        const Dsp::Biquad& s = stages[i];
        response *= (s.b0 + zInv * (s.b1 + zInv * s.b2)) / (1.0 + zInv * (s.a1 + zInv * s.a2));
    }
    return response;
}

} // namespace FilterClosedForms
