/*
 * Turns a sample rate, a frequency and a Q or bandwidth into the single biquad section of each
 * cookbook design. Each setParams reads its parameters by position, in the order its paramIds
 * lists them. It computes w0 with its sine and cosine once, derives alpha, and hands stages[0] six
 * coefficients in the cookbook's order a0, a1, a2, b0, b1, b2. Every design here shares the
 * denominator 1 + alpha, -2 cos w0, 1 - alpha; only the numerator differs.
 */
#include "platform/dspfilters/RBJ.h"

#include <cmath>

namespace Dsp::RBJ::Design {

namespace {

struct Angle
{
    double sine;
    double cosine;
    double w0;
};

Angle DesignAngle(double sampleRate, double frequency)
{
    // w0 in radians per sample: at 48000 Hz a 12000 Hz design gives w0 = pi/2, sine 1 and cosine
    // about 0.
    const double w0 = frequency * 6.283185307179586 / sampleRate;
    return {std::sin(w0), std::cos(w0), w0};
}

double AlphaFromQ(const Angle& angle, double q)
{
    // With sine 1 and Q 0.5, alpha is 1; a larger Q gives a smaller alpha and a narrower
    // resonance.
    return angle.sine / (2.0 * q);
}

// The cookbook's alpha for a bandwidth in octaves between the -3 dB points
// (band-pass and band-stop), which keeps that digital bandwidth.
double AlphaFromBandwidth(const Angle& angle, double octaves)
{
    return angle.sine * std::sinh(0.34657359027997264 * octaves * angle.w0 / angle.sine);
}

} // namespace

void LowPass::setParams(const Params& params)
{
    const Angle angle = DesignAngle(params[0], params[1]);
    const double alpha = AlphaFromQ(angle, params[2]);
    const double c = angle.cosine;
    // With w0 = pi/2 and alpha 1 this gives 2, 0, 0 over 0.5, 1, 0.5, so the gain at DC, (0.5 + 1
    // + 0.5) / (2 + 0 + 0), is 1.
    stages[0].setCoefficients(1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0);
}

void HighPass::setParams(const Params& params)
{
    const Angle angle = DesignAngle(params[0], params[1]);
    const double alpha = AlphaFromQ(angle, params[2]);
    const double c = angle.cosine;
    stages[0].setCoefficients(1.0 + alpha, -2.0 * c, 1.0 - alpha, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0);
}

void BandPass2::setParams(const Params& params)
{
    const Angle angle = DesignAngle(params[0], params[1]);
    const double alpha = AlphaFromBandwidth(angle, params[2]);
    stages[0].setCoefficients(1.0 + alpha, -2.0 * angle.cosine, 1.0 - alpha, alpha, 0.0, -alpha);
}

void BandStop::setParams(const Params& params)
{
    const Angle angle = DesignAngle(params[0], params[1]);
    const double alpha = AlphaFromBandwidth(angle, params[2]);
    const double c = angle.cosine;
    // The numerator 1, -2 cos w0, 1 puts both zeros on the unit circle at w0, a full notch there.
    stages[0].setCoefficients(1.0 + alpha, -2.0 * c, 1.0 - alpha, 1.0, -2.0 * c, 1.0);
}

void AllPass::setParams(const Params& params)
{
    const Angle angle = DesignAngle(params[0], params[1]);
    const double alpha = AlphaFromQ(angle, params[2]);
    const double c = angle.cosine;
    // The numerator is the denominator reversed, so the magnitude is 1 at every frequency and only
    // the phase turns.
    stages[0].setCoefficients(1.0 + alpha, -2.0 * c, 1.0 - alpha, 1.0 - alpha, -2.0 * c, 1.0 + alpha);
}

} // namespace Dsp::RBJ::Design
