#pragma once

#include "platform/dspfilters/Biquad.h"
#include "platform/dspfilters/Cascade.h"
#include "platform/dspfilters/Params.h"

#include <array>
#include <bit>
#include <cstdint>

// The EQ band's three shelving designs: the Audio EQ Cookbook's low shelf,
// high shelf and peaking bell, with sine and cosine from ApproxSinCos and, in
// the two shelves, both square roots from ApproxSqrt (of |t|, so a steep slope
// with a large gain still yields a filter). The power 10^(gain/40) and the
// bell's sinh stay exact. Valid for 0 < frequency < sampleRate / 2. Above a
// quarter of the rate the bell's bandwidth is prewarped as at a quarter.

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad);
void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad);
void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad);

// What the designs compute from a part of their parameters. A design is
// redesigned on every sample of a glide, and a glide mostly moves the
// frequency or the gain alone: each design keeps these parts for the last
// values of their parameters and takes anew only those that changed, with
// the same results.
namespace ApproxShelvingDetail {

// ApproxSinCos of w0, of one sample or (Value a vector) of two.
template <class Value>
struct AngleValues
{
    Value sine;
    Value cosine;
};
using Angle = AngleValues<double>;

// A = 10^(gain/40) with ApproxSqrt(|t|) and 2 ApproxSqrt(A) for the shelves.
template <class Value>
struct ShelfLevelValues
{
    Value a;
    Value rootT;
    Value twoRootA;
};
using ShelfLevel = ShelfLevelValues<double>;

// The bell's cosine of w0 and alpha.
struct BellAngle
{
    double cosine;
    double alpha;
};

Angle AngleOf(double sampleRate, double frequency);
// 1/slope - 1: the slope's share of the shelves' t.
double SlopeTermOf(double slope);
BellAngle BellAngleOf(double sampleRate, double centreFrequency, double bandwidthOctaves);
double AmplitudeOf(double gainDb);

// F's result for the last arguments, which are compared bit for bit (so -0
// and +0 are told apart); F is called again only when they change.
template <auto F>
class Remembered;

template <class Result, class... Args, Result (*F)(Args...)>
class Remembered<F>
{
public:
    const Result& operator()(Args... args)
    {
        const Key key{std::bit_cast<std::uint64_t>(args)...};
        if (!known || key != lastArgs)
        {
            known = true;
            lastArgs = key;
            result = F(args...);
        }
        return result;
    }

private:
    using Key = std::array<std::uint64_t, sizeof...(Args)>;

    bool known = false;
    Key lastArgs{};
    Result result{};
};

} // namespace ApproxShelvingDetail

// The same designs as design types for Dsp::SmoothedFilterDesign, so their
// coefficients are also the ones recomputed on every sample of a glide.
// designRun designs a run of a glide's samples, sections[i] from params[i]
// for i < count, two samples at a time, with the coefficients setParams
// gives for each; stages[0] is left as setParams(params[count - 1]) leaves it.

// What the two shelves have in common: their parameters and the parts of
// their design they keep.
struct ApproxShelfDesign : Dsp::Cascade<1>
{
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idSlope};
    ApproxShelvingDetail::Remembered<ApproxShelvingDetail::AngleOf> angle;
    ApproxShelvingDetail::Remembered<ApproxShelvingDetail::AmplitudeOf> amplitude;
    ApproxShelvingDetail::Remembered<ApproxShelvingDetail::SlopeTermOf> slopeTerm;
};

struct ApproxLowShelfDesign : ApproxShelfDesign
{
    static constexpr Dsp::Kind kind = Dsp::kindLowShelf;
    void setParams(const Dsp::Params& params);
    void designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections);
};

struct ApproxHighShelfDesign : ApproxShelfDesign
{
    static constexpr Dsp::Kind kind = Dsp::kindHighShelf;
    void setParams(const Dsp::Params& params);
    void designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections);
};

struct ApproxBandShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindBandShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idBandwidth};
    void setParams(const Dsp::Params& params);
    void designRun(const Dsp::Params* params, int count, Dsp::Biquad* sections);
    ApproxShelvingDetail::Remembered<ApproxShelvingDetail::BellAngleOf> angle;
    ApproxShelvingDetail::Remembered<ApproxShelvingDetail::AmplitudeOf> amplitude;
};
