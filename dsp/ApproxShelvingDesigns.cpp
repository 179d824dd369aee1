/*
 * Turns rate, frequency, gain and slope or bandwidth into biquad coefficients for the low shelf,
 * high shelf and bell. The free Design functions and each design type's setParams share the same
 * builders (LowShelf, HighShelf, Bell). The ApproxShelvingDetail helpers compute the angle and
 * level terms those builders take. setParams reads params[0] to params[3] in the order of its
 * type's paramIds.
 */
#include "dsp/ApproxShelvingDesigns.h"

#include "dsp/ApproxMath.h"

#include <cmath>

namespace ApproxShelvingDetail {

Angle AngleOf(double sampleRate, double frequency)
{
    // For example, 1 kHz at 48 kHz gives w0 = 0.1309 rad. Keeping 0 < frequency < rate / 2 holds
    // w0 inside ApproxSinCos's range.
    const double w0 = frequency * 6.283185307179586 / sampleRate;
    Angle angle{};
    ApproxSinCos(w0, &angle.sine, &angle.cosine);
    return angle;
}

double AmplitudeOf(double gainDb)
{
    // For example, +6 dB gives A = 10^0.15, about 1.413.
    return std::pow(10.0, gainDb / 40.0);
}

ShelfLevel ShelfLevelOf(double gainDb, double slope)
{
    const double a = AmplitudeOf(gainDb);
    // With slope 1, t = 2, and ApproxSqrt(2) gives rootT = 1.5, not 1.414.
    const double t = (a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0;
    return {a, ApproxSqrt(std::abs(t)), 2.0 * ApproxSqrt(a)};
}

BellAngle BellAngleOf(double sampleRate, double centreFrequency, double bandwidthOctaves)
{
    const double w0 = centreFrequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    // The bell's alpha comes from the bandwidth in octaves, scaled by w0 / sin(w0).
    return {cosine, sine * std::sinh(bandwidthOctaves * 0.34657359027997264 * w0 / sine)};
}

} // namespace ApproxShelvingDetail

namespace {

using namespace ApproxShelvingDetail;

// sq is 2 sqrt(A) alpha.
double ShelfSq(const Angle& angle, const ShelfLevel& level)
{
    // Floating point is not associative, so regrouping these products can move the coefficients'
    // last bits.
    return ((angle.sine * 0.5) * level.rootT) * level.twoRootA;
}

void LowShelf(const Angle& angle, const ShelfLevel& level, Dsp::Biquad& biquad)
{
    const double a = level.a;
    const double c = angle.cosine;
    const double sq = ShelfSq(angle, level);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    // The denominator comes first, then the numerator. At 0 dB, A = 1, am = 0 and ap = 2, so both
    // are (2 + sq, -4c, 2 - sq) and the filter passes audio unchanged.
    biquad.setCoefficients(ap + am * c + sq, -2.0 * (am + ap * c), ap + am * c - sq,
                           a * (ap - am * c + sq), 2.0 * a * (am - ap * c), a * (ap - am * c - sq));
}

void HighShelf(const Angle& angle, const ShelfLevel& level, Dsp::Biquad& biquad)
{
    const double a = level.a;
    const double c = angle.cosine;
    const double sq = ShelfSq(angle, level);
    const double ap = 1.0 + a;
    const double am = a - 1.0;
    // This mirrors the low shelf with the sign of every am * c term flipped, so 0 dB again gives
    // equal numerator and denominator.
    biquad.setCoefficients(ap - am * c + sq, 2.0 * (am - ap * c), ap - am * c - sq,
                           a * (ap + am * c + sq), -2.0 * a * (am + ap * c), a * (ap + am * c - sq));
}

void Bell(const BellAngle& angle, double a, Dsp::Biquad& biquad)
{
    const double alpha = angle.alpha;
    const double cosine = angle.cosine;
    // At the centre the gain is A squared, the requested gain. At 0 dB both halves read (1 +
    // alpha, -2c, 1 - alpha).
    biquad.setCoefficients(1.0 + alpha / a, -2.0 * cosine, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cosine, 1.0 - alpha * a);
}

} // namespace

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    LowShelf(AngleOf(sampleRate, frequency), ShelfLevelOf(gainDb, slope), biquad);
}

void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    HighShelf(AngleOf(sampleRate, frequency), ShelfLevelOf(gainDb, slope), biquad);
}

void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad)
{
    // This takes the power afresh on every call; only the design types hold a ShelfAmplitude.
    Bell(BellAngleOf(sampleRate, centreFrequency, bandwidthOctaves), AmplitudeOf(gainDb), biquad);
}

void ApproxLowShelfDesign::setParams(const Dsp::Params& params)
{
    LowShelf(angle(params[0], params[1]), level(params[2], params[3]), stages[0]);
}

void ApproxHighShelfDesign::setParams(const Dsp::Params& params)
{
    HighShelf(angle(params[0], params[1]), level(params[2], params[3]), stages[0]);
}

void ApproxBandShelfDesign::setParams(const Dsp::Params& params)
{
    // The bandwidth in params[3] goes into the angle, and the gain goes through the type's
    // ShelfAmplitude.
    Bell(angle(params[0], params[1], params[3]), amplitude(params[2]), stages[0]);
}
