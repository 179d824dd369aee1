#include "dsp/eq/ApproxShelvingDesigns.h"

#include "dsp/eq/ApproxMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Two samples of a glide, one per lane.
using Simd::DoublePair;

using ApproxShelvingDetail::AngleValues;
using ApproxShelvingDetail::ShelfLevelValues;

// A section's coefficients before the division by a0.
template <class Value>
struct RawSection
{
    Value a0, a1, a2, b0, b1, b2;
};

template <class Value>
ShelfLevelValues<Value> ShelfLevelFrom(Value a, Value slopeTerm)
{
    const Value t = (a + 1.0 / a) * slopeTerm + 2.0;
    return {a, ApproxSqrt(Simd::Abs(t)), 2.0 * ApproxSqrt(a)};
}

// sq is 2 sqrt(A) alpha.
template <class Value>
Value ShelfSq(const AngleValues<Value>& angle, const ShelfLevelValues<Value>& level)
{
    return ((angle.sine * 0.5) * level.rootT) * level.twoRootA;
}

template <class Value>
RawSection<Value> LowShelf(const AngleValues<Value>& angle, const ShelfLevelValues<Value>& level)
{
    const Value a = level.a;
    const Value c = angle.cosine;
    const Value sq = ShelfSq(angle, level);
    const Value ap = 1.0 + a;
    const Value am = a - 1.0;
    return {ap + am * c + sq, -2.0 * (am + ap * c), ap + am * c - sq,
            a * (ap - am * c + sq), 2.0 * a * (am - ap * c), a * (ap - am * c - sq)};
}

template <class Value>
RawSection<Value> HighShelf(const AngleValues<Value>& angle, const ShelfLevelValues<Value>& level)
{
    const Value a = level.a;
    const Value c = angle.cosine;
    const Value sq = ShelfSq(angle, level);
    const Value ap = 1.0 + a;
    const Value am = a - 1.0;
    return {ap - am * c + sq, 2.0 * (am - ap * c), ap - am * c - sq,
            a * (ap + am * c + sq), -2.0 * a * (am + ap * c), a * (ap + am * c - sq)};
}

template <class Value>
RawSection<Value> Bell(Value cosine, Value alpha, Value a)
{
    return {1.0 + alpha / a, -2.0 * cosine, 1.0 - alpha / a, 1.0 + alpha * a, -2.0 * cosine, 1.0 - alpha * a};
}

void Store(const RawSection<double>& raw, Dsp::Biquad& biquad)
{
    biquad.setCoefficients(raw.a0, raw.a1, raw.a2, raw.b0, raw.b1, raw.b2);
}

// Each lane divided as Biquad::setCoefficients divides, into sections[0]
// and, when both lanes are wanted, sections[1].
void Store(const RawSection<DoublePair>& raw, int lanes, Dsp::Biquad* sections)
{
    const DoublePair a1 = raw.a1 / raw.a0;
    const DoublePair a2 = raw.a2 / raw.a0;
    const DoublePair b0 = raw.b0 / raw.a0;
    const DoublePair b1 = raw.b1 / raw.a0;
    const DoublePair b2 = raw.b2 / raw.a0;
    for (int lane = 0; lane < lanes; ++lane)
    {
        Dsp::Biquad& biquad = sections[lane];
        biquad.b0 = b0[lane];
        biquad.b1 = b1[lane];
        biquad.b2 = b2[lane];
        biquad.a1 = a1[lane];
        biquad.a2 = a2[lane];
    }
}

// The longest run designed in one pass; longer runs go in parts.
constexpr int kMaxPass = 32;

// Designs a run in passes of up to kMaxPass samples: first fill(k, i), for
// every sample i of the pass, its k-th place, the values it takes from the
// remembered scalar functions (a power, an angle); then design(k, i, lanes)
// two samples at a time, which fills sections[i] and, for two lanes,
// sections[i + 1]. The calls of the first loop wait on none of the arithmetic
// of the second, so the processor overlaps them.
template <class Fill, class DesignPair>
void DesignInPasses(int count, Fill fill, DesignPair design)
{
    for (int start = 0; start < count; start += kMaxPass)
    {
        const int end = std::min(count, start + kMaxPass);
        for (int i = start; i < end; ++i)
            fill(i - start, i);
        for (int i = start; i < end; i += 2)
            design(i - start, i, end - i >= 2 ? 2 : 1);
    }
}

constexpr double kQuarterTurn = 1.5707963267948966;

double QuarterTurnSine()
{
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(kQuarterTurn, &sine, &cosine);
    return sine;
}

} // namespace

namespace ApproxShelvingDetail {

Angle AngleOf(double sampleRate, double frequency)
{
    const double w0 = frequency * 6.283185307179586 / sampleRate;
    Angle angle{};
    ApproxSinCos(w0, &angle.sine, &angle.cosine);
    return angle;
}

double SlopeTermOf(double slope)
{
    return 1.0 / slope - 1.0;
}

double AmplitudeOf(double gainDb)
{
    return std::pow(10.0, gainDb / 40.0);
}

BellAngle BellAngleOf(double sampleRate, double centreFrequency, double bandwidthOctaves)
{
    const double w0 = centreFrequency * 6.283185307179586 / sampleRate;
    double sine = 0.0;
    double cosine = 0.0;
    ApproxSinCos(w0, &sine, &cosine);
    // The bandwidth's prewarp w0 / sin w0 keeps the bell's width in octaves,
    // but grows without bound towards half the rate, where the bell widens
    // until it lifts everything. Above a quarter of the rate it stays at its
    // value there, so a bell near the top leaves low frequencies alone.
    const double warpAngle = std::min(w0, kQuarterTurn);
    const double warpSine = warpAngle == w0 ? sine : QuarterTurnSine();
    return {cosine, sine * std::sinh(bandwidthOctaves * 0.34657359027997264 * warpAngle / warpSine)};
}

} // namespace ApproxShelvingDetail

using namespace ApproxShelvingDetail;

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    Store(LowShelf(AngleOf(sampleRate, frequency), ShelfLevelFrom(AmplitudeOf(gainDb), SlopeTermOf(slope))), biquad);
}

void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad)
{
    Store(HighShelf(AngleOf(sampleRate, frequency), ShelfLevelFrom(AmplitudeOf(gainDb), SlopeTermOf(slope))), biquad);
}

void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad)
{
    const BellAngle angle = BellAngleOf(sampleRate, centreFrequency, bandwidthOctaves);
    Store(Bell(angle.cosine, angle.alpha, AmplitudeOf(gainDb)), biquad);
}

void ApproxLowShelfDesign::setParams(const Dsp::Params& params)
{
    Store(LowShelf(angle(params[0], params[1]), ShelfLevelFrom(amplitude(params[2]), slopeTerm(params[3]))), stages[0]);
}

void ApproxHighShelfDesign::setParams(const Dsp::Params& params)
{
    Store(HighShelf(angle(params[0], params[1]), ShelfLevelFrom(amplitude(params[2]), slopeTerm(params[3]))), stages[0]);
}

void ApproxBandShelfDesign::setParams(const Dsp::Params& params)
{
    const BellAngle bellAngle = angle(params[0], params[1], params[3]);
    Store(Bell(bellAngle.cosine, bellAngle.alpha, amplitude(params[2])), stages[0]);
}

namespace {

// A shelf's run: the angles, powers and slope terms first, each taken anew
// only where its parameters moved since the sample before, then the rest of
// the arithmetic two samples at a time.
template <RawSection<DoublePair> (*Shape)(const AngleValues<DoublePair>&, const ShelfLevelValues<DoublePair>&)>
void DesignShelfRun(ApproxShelfDesign& design, const Dsp::Params* params, int count, Dsp::Biquad* sections)
{
    std::array<Angle, kMaxPass> angles;
    std::array<double, kMaxPass> a;
    std::array<double, kMaxPass> slopeTerms;
    DesignInPasses(
        count,
        [&](int k, int i) {
            angles[k] = design.angle(params[i][0], params[i][1]);
            a[k] = design.amplitude(params[i][2]);
            slopeTerms[k] = design.slopeTerm(params[i][3]);
        },
        [&](int k, int i, int lanes) {
            const int second = k + lanes - 1;
            const AngleValues<DoublePair> angle{{angles[k].sine, angles[second].sine}, {angles[k].cosine, angles[second].cosine}};
            const DoublePair level{a[k], a[second]};
            Store(Shape(angle, ShelfLevelFrom(level, DoublePair{slopeTerms[k], slopeTerms[second]})), lanes, sections + i);
        });
    design.stages[0] = sections[count - 1];
}

} // namespace

void ApproxLowShelfDesign::designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections)
{
    DesignShelfRun<LowShelf<DoublePair>>(*this, params, count, sections);
}

void ApproxHighShelfDesign::designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections)
{
    DesignShelfRun<HighShelf<DoublePair>>(*this, params, count, sections);
}

void ApproxBandShelfDesign::designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections)
{
    std::array<double, kMaxPass> a;
    std::array<BellAngle, kMaxPass> angles;
    DesignInPasses(
        count,
        [&](int k, int i) {
            angles[k] = angle(params[i][0], params[i][1], params[i][3]);
            a[k] = amplitude(params[i][2]);
        },
        [&](int k, int i, int lanes) {
            const BellAngle& first = angles[k];
            const BellAngle& second = angles[k + lanes - 1];
            Store(Bell(DoublePair{first.cosine, second.cosine}, DoublePair{first.alpha, second.alpha}, DoublePair{a[k], a[k + lanes - 1]}),
                  lanes, sections + i);
        });
    stages[0] = sections[count - 1];
}
