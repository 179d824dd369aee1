#include "dsp/ApproxShelvingDesigns.h"

#include "dsp/ApproxMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

struct ShelfTerms
{
    double cosine;
    double sq;      // 2 sqrt(A) alpha
};

// a is 10^(gain/40).
ShelfTerms ComputeShelfTerms(double sampleRate, double frequency, double a, double slope)
{
    const double w0 = frequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    const double t = (a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0;
    const double sq = ((sine * 0.5) * ApproxSqrt(std::abs(t))) * (2.0 * ApproxSqrt(a));
    return {cosine, sq};
}

void LowShelf(double sampleRate, double frequency, double a, double slope, Dsp::Biquad& biquad)
{
    const auto [c, sq] = ComputeShelfTerms(sampleRate, frequency, a, slope);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    biquad.setCoefficients(ap + am * c + sq, -2.0 * (am + ap * c), ap + am * c - sq,
                           a * (ap - am * c + sq), 2.0 * a * (am - ap * c), a * (ap - am * c - sq));
}

void HighShelf(double sampleRate, double frequency, double a, double slope, Dsp::Biquad& biquad)
{
    const auto [c, sq] = ComputeShelfTerms(sampleRate, frequency, a, slope);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    biquad.setCoefficients(ap - am * c + sq, 2.0 * (am - ap * c), ap - am * c - sq,
                           a * (ap + am * c + sq), -2.0 * a * (am + ap * c), a * (ap + am * c - sq));
}

void BandShelf(double sampleRate, double centreFrequency, double a, double bandwidthOctaves, Dsp::Biquad& biquad)
{
    const double w0 = centreFrequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    const double alpha = sine * std::sinh(bandwidthOctaves * 0.34657359027997264 * w0 / sine);
    biquad.setCoefficients(1.0 + alpha / a, -2.0 * cosine, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cosine, 1.0 - alpha * a);
}

} // namespace

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    LowShelf(sampleRate, frequency, ShelfAmplitude::Of(gainDb), slope, biquad);
}

void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    HighShelf(sampleRate, frequency, ShelfAmplitude::Of(gainDb), slope, biquad);
}

void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad)
{
    BandShelf(sampleRate, centreFrequency, ShelfAmplitude::Of(gainDb), bandwidthOctaves, biquad);
}

double ShelfAmplitude::Of(double gainDb)
{
    return std::pow(10.0, gainDb / 40.0);
}

double ShelfAmplitude::operator()(double gainDb)
{
    // Compared bit for bit, so that -0 and +0 each get their own power.
    if (!known || std::bit_cast<std::uint64_t>(gainDb) != std::bit_cast<std::uint64_t>(lastGainDb))
    {
        known = true;
        lastGainDb = gainDb;
        amplitude = Of(gainDb);
    }
    return amplitude;
}

void ApproxLowShelfDesign::setParams(const Dsp::Params& params)
{
    LowShelf(params[0], params[1], amplitude(params[2]), params[3], stages[0]);
}

void ApproxHighShelfDesign::setParams(const Dsp::Params& params)
{
    HighShelf(params[0], params[1], amplitude(params[2]), params[3], stages[0]);
}

void ApproxBandShelfDesign::setParams(const Dsp::Params& params)
{
    BandShelf(params[0], params[1], amplitude(params[2]), params[3], stages[0]);
}
