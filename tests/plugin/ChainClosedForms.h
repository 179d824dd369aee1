#pragma once

// What the assembled chain should do, worked out from the blocks' defining
// formulas rather than from their code: magnitudes of the tape models, the
// desk channel and the EQ bands, the saturator's curve on a sine, and the
// hiss generator's sequence.

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "tests/FilterClosedForms.h"
#include "tests/dsp/common/HissSequence.h"
#include "tests/dsp/desk/DetuneSeed.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"
#include "tests/dsp/tape/TapeTestSupport.h"

namespace chain_test {

inline double DbToFactor(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

using FilterClosedForms::Db;

// The tape stage's fixed gains on a small signal: erf's slope at 0, the
// limiter's +3 dB input gain and the -6 dB trim before the tape model.
inline double TapeStageSmallSignalGain()
{
    return 2.0 / std::sqrt(kPi) * DbToFactor(3.0) * DbToFactor(-6.0);
}

// |H| of the tape model for "Tape Type" and "Tape Speed" at f, running at fs.
inline double TapeModelMagnitude(int type, bool highSpeed, double f, double fs)
{
    return tape_test::ModelMagnitude(tape_test::ModelStages(type, highSpeed), f, fs);
}

// |H| of the saturator's +3 dB pre-emphasis shelf (4500 Hz, slope 0.7) at fs.
inline double PreEmphasisMagnitude(double f, double fs)
{
    return DspOldTest::AnalogHighShelf(FilterClosedForms::Warped(f, 4500, fs), 0.7, 3.0);
}

// Amplitude of the fundamental of erf(x sin t).
inline double ErfFundamental(double x)
{
    constexpr int kPoints = 4096;
    double sum = 0.0;
    for (int k = 0; k < kPoints; ++k)
    {
        const double t = 2.0 * kPi * (k + 0.5) / kPoints;
        sum += std::erf(x * std::sin(t)) * std::sin(t);
    }
    return 2.0 * sum / kPoints;
}

// Fundamental out of the saturator for a sine of amplitude a at f: the
// pre-emphasis raises it by |P| before the curve, the de-emphasis lowers the
// curve's fundamental by the same factor.
inline double SaturatorFundamental(double a, double f, double fs)
{
    const double emphasis = PreEmphasisMagnitude(f, fs);
    return ErfFundamental(a * emphasis) / emphasis;
}

// Biquad b0 + b1 z^-1 + b2 z^-2 over a0 + a1 z^-1 + a2 z^-2.
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;
    double MagnitudeAt(double f, double fs) const
    {
        const std::complex<double> z = std::polar(1.0, -2.0 * kPi * f / fs);
        return std::abs((b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z));
    }
};

// The desk EQ's sine and cosine: two parabolic stages, as its designs use.
inline double ParabolicSine(double x)
{
    if (x < -kPi)
        x += 2.0 * kPi;
    else if (x > kPi)
        x -= 2.0 * kPi;
    const double y = 1.27323954 * x - 0.405284735 * x * std::abs(x);
    return 0.225 * (y * std::abs(y) - y) + y;
}

inline double ParabolicCosine(double x)
{
    if (x < -kPi)
        x += 2.0 * kPi;
    else if (x > kPi)
        x -= 2.0 * kPi;
    x += kPi / 2.0;
    if (x > kPi)
        x -= 2.0 * kPi;
    return ParabolicSine(x);
}

// The desk EQ's square root: the exponent halved on the bits.
inline double BitHalvedRoot(double v)
{
    const std::int64_t bits = (std::bit_cast<std::int64_t>(v) >> 1) + 0x1FF8000000000000;
    return std::bit_cast<double>(bits);
}

// The desk's cookbook shelves with their approximated sine, cosine and roots.
inline Biquad DeskShelf(bool high, double f, double gainDb, double slope, double fs)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = f * 2.0 * kPi / fs;
    const double s = ParabolicSine(w), c = ParabolicCosine(w);
    const double t = (A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0;
    const double sq = s * 0.5 * BitHalvedRoot(std::abs(t)) * 2.0 * BitHalvedRoot(A);
    const double ap = A + 1.0, am = A - 1.0;
    if (high)
        return {A * (ap + am * c + sq), -2 * A * (am + ap * c), A * (ap + am * c - sq),
                ap - am * c + sq,       2 * (am - ap * c),      ap - am * c - sq};
    return {A * (ap - am * c + sq), 2 * A * (am - ap * c), A * (ap - am * c - sq),
            ap + am * c + sq,       -2 * (am + ap * c),    ap + am * c - sq};
}

// The desk's peak band: a cookbook bell of Q 0.4, turned into octaves the
// band's own narrow way, with the approximated sine and cosine.
inline Biquad DeskPeak(double f, double gainDb, double fs)
{
    constexpr double kQ = 0.4;
    const double g = 1.0 + 1.0 / (2.0 * kQ * kQ);
    const double octaves = std::log2(g + std::sqrt(g - 1.0));
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w = f * 2.0 * kPi / fs;
    const double s = ParabolicSine(w), c = ParabolicCosine(w);
    const double alpha = s * std::sinh(octaves * std::log(2.0) / 2.0 * w / s);
    return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
}

// The desk EQ as the four gain controls set it, at f, running at fs.
struct DeskEq
{
    double highShelfDb = 0, peakDb = 0, peakHz = 1000, lowShelfDb = 0;

    double MagnitudeAt(double f, double fs) const
    {
        double m = DeskPeak(peakHz, peakDb, fs).MagnitudeAt(f, fs);
        const double lowShelfHz = std::floor(std::abs(lowShelfDb) / 15.0 * 90.0 + 160.0);
        m *= DeskShelf(false, lowShelfHz, lowShelfDb, 0.7, fs).MagnitudeAt(f, fs);
        if (highShelfDb < 0) // a cut: one third at 480 Hz, two thirds at 4000 Hz
            return m * DeskShelf(true, 480, highShelfDb / 3, 0.4, fs).MagnitudeAt(f, fs) *
                   DeskShelf(true, 4000, highShelfDb * 2 / 3, 0.5, fs).MagnitudeAt(f, fs);
        if (highShelfDb < 3)
            return m * DeskShelf(true, 1100, highShelfDb, 0.4, fs).MagnitudeAt(f, fs);
        // From +3 dB the shelf stays at +3 dB and the lows come down instead.
        return m * DeskShelf(true, 1100, 3, 0.4, fs).MagnitudeAt(f, fs) *
               DeskShelf(false, 1100, -highShelfDb, 0.4, fs).MagnitudeAt(f, fs);
    }
};

// The first-order coefficient of a desk channel's band limits, its ratio
// formed in single precision as the channel forms it.
inline double DeskPole(double fc, int fs)
{
    const float ratio = static_cast<float>(fc) / static_cast<float>(fs);
    return std::exp(-2.0 * kPi * static_cast<double>(ratio));
}

// A desk channel's own response: two first-order high-passes near 10 Hz, a
// first-order low-pass near 20 kHz and the -1.9 dB trim times the mode's
// 1.25458; its drive divides and multiplies back.
inline double DeskChannelMagnitude(double detune, double f, int fs)
{
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * f / fs);
    const double high = DeskPole(10.0 * (1.0 + detune), fs);
    const double low = DeskPole(20000.0 * (1.0 + detune), fs);
    const double highPass = std::abs((1.0 + high) * 0.5 * (1.0 - z) / (1.0 - high * z));
    const double lowPass = std::abs((1.0 - low) / (1.0 - low * z));
    return DbToFactor(-1.9) * 1.25458 * highPass * highPass * lowPass;
}

using hiss_test::HissSequence;

// Runs x through a desk channel's post high-pass and low-pass (the path of
// the desk hiss) and its drive gain, one sample at a time, with the channel's
// 1e-23 input offset.
class DeskHissPath
{
public:
    DeskHissPath(double detune, int fs)
        : high(DeskPole(10.0 * (1.0 + detune), fs)), low(DeskPole(20000.0 * (1.0 + detune), fs))
    {
    }
    double Next(double x)
    {
        x += 1e-23;
        const double h = (1.0 + high) * 0.5 * x - (1.0 + high) * 0.5 * highX + high * highY;
        highX = x;
        highY = h;
        const double hx = h + 1e-23;
        lowY = (1.0 - low) * hx + low * lowY;
        return lowY * DbToFactor(10.8);
    }

private:
    double high, low;
    double highX = 0, highY = 0, lowY = 0;
};

} // namespace chain_test
