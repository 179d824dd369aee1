#include "platform/dspfilters/Butterworth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Dsp::Butterworth {

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.141592653589793;

// Maps a point of the analog prototype (corner at 1) to the z-plane; k is
// tan(wc/2), so the prototype's corner lands on the design frequency.
Complex Bilinear(Complex s, double k)
{
    return (1.0 + k * s) / (1.0 - k * s);
}

bool IsShelf(Response response)
{
    return response == Response::lowShelf || response == Response::highShelf;
}

// The z at which every section has unit gain: where the analog prototype's
// gain is 1 (DC for the low-pass and high shelf, Nyquist for the others).
double UnitGainPoint(Response response)
{
    return (response == Response::lowPass || response == Response::highShelf) ? 1.0 : -1.0;
}

// A section with the given denominator (a1, a2) and numerator (n0, n1, n2),
// scaled to unit gain at z = zRef (+1 or -1).
void SetNormalised(Biquad& stage, double a1, double a2, double n0, double n1, double n2, double zRef)
{
    const double denominator = 1.0 + a1 * zRef + a2;
    const double numerator = n0 + n1 * zRef + n2;
    const double scale = denominator / numerator;
    stage.setCoefficients(1.0, a1, a2, n0 * scale, n1 * scale, n2 * scale);
}

} // namespace

int OrderFromParam(double value, int maxOrder)
{
    return std::clamp(static_cast<int>(value), 1, maxOrder);
}

int DesignStages(Response response, int order, double sampleRate, double frequency, double gainDb, Biquad* stages)
{
    const double k = std::tan(kPi * frequency / sampleRate);
    const double g = IsShelf(response) ? std::pow(std::pow(10.0, gainDb / 20.0), 1.0 / (2.0 * order)) : 1.0;
    const double poleRadius = response == Response::lowShelf ? 1.0 / g : g;
    const double zeroRadius = 1.0 / poleRadius;
    // Zeros of the pass designs: at s = infinity (z = -1) for the low-pass, s = 0 (z = +1) for the high-pass.
    const double passZero = response == Response::lowPass ? -1.0 : 1.0;
    const double zRef = UnitGainPoint(response);

    int numStages = 0;
    for (int i = 0; i < order / 2; ++i)
    {
        const double theta = kPi / 2.0 + kPi * (2 * i + 1) / (2.0 * order);
        const Complex pole = Bilinear(std::polar(poleRadius, theta), k);
        const Complex zero = IsShelf(response) ? Bilinear(std::polar(zeroRadius, theta), k) : Complex(passZero);
        SetNormalised(stages[numStages++], -2.0 * pole.real(), std::norm(pole), 1.0, -2.0 * zero.real(), std::norm(zero), zRef);
    }
    if (order % 2 != 0)
    {
        const double pole = Bilinear(-poleRadius, k).real();
        const double zero = IsShelf(response) ? Bilinear(-zeroRadius, k).real() : passZero;
        SetNormalised(stages[numStages++], -pole, 0.0, 1.0, -zero, 0.0, zRef);
    }
    return numStages;
}

} // namespace Dsp::Butterworth
