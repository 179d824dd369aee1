#include "dsp/ApproxShelvingDesigns.h"

#include "dsp/ApproxMath.h"

#include <cmath>

namespace {

struct ShelfTerms
{
    double a;       // 10^(gain/40)
    double cosine;
    double sq;      // 2 sqrt(A) alpha
};

ShelfTerms ComputeShelfTerms(double sampleRate, double frequency, double gainDb, double slope)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = frequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    const double t = (a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0;
    const double sq = ((sine * 0.5) * ApproxSqrt(std::abs(t))) * (2.0 * ApproxSqrt(a));
    return {a, cosine, sq};
}

} // namespace

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    const auto [a, c, sq] = ComputeShelfTerms(sampleRate, frequency, gainDb, slope);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    biquad.setCoefficients(ap + am * c + sq, -2.0 * (am + ap * c), ap + am * c - sq,
                           a * (ap - am * c + sq), 2.0 * a * (am - ap * c), a * (ap - am * c - sq));
}

void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    const auto [a, c, sq] = ComputeShelfTerms(sampleRate, frequency, gainDb, slope);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    biquad.setCoefficients(ap - am * c + sq, 2.0 * (am - ap * c), ap - am * c - sq,
                           a * (ap + am * c + sq), -2.0 * a * (am + ap * c), a * (ap + am * c - sq));
}

void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = centreFrequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    const double alpha = sine * std::sinh(bandwidthOctaves * 0.34657359027997264 * w0 / sine);
    biquad.setCoefficients(1.0 + alpha / a, -2.0 * cosine, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cosine, 1.0 - alpha * a);
}
