#pragma once

#include "platform/dspfilters/Biquad.h"
#include "platform/dspfilters/Cascade.h"
#include "platform/dspfilters/Params.h"

#include <array>

// The EQ band's three shelving designs: the Audio EQ Cookbook's low shelf,
// high shelf and peaking bell, with sine and cosine from ApproxSinCos and, in
// the two shelves, both square roots from ApproxSqrt (of |t|, so a steep slope
// with a large gain still yields a filter). The power 10^(gain/40) and the
// bell's sinh stay exact. Valid for 0 < frequency < sampleRate / 2.

void DesignLowShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad);
void DesignHighShelf(double sampleRate, double frequency, double gainDb, double slope, Dsp::Biquad& biquad);
void DesignBandShelf(double sampleRate, double centreFrequency, double gainDb, double bandwidthOctaves, Dsp::Biquad& biquad);

// A shelf's or bell's amplitude factor A = 10^(gain/40), kept for the last
// gain asked for. The designs are redesigned on every sample of a glide; in a
// glide that leaves the gain alone the power is then taken once, not once per
// sample, with the same result.
class ShelfAmplitude
{
public:
    static double Of(double gainDb);

    double operator()(double gainDb);

private:
    bool known = false;
    double lastGainDb = 0.0;
    double amplitude = 1.0;
};

// The same designs as design types for Dsp::SmoothedFilterDesign, so their
// coefficients are also the ones recomputed on every sample of a glide.

struct ApproxLowShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindLowShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idSlope};
    void setParams(const Dsp::Params& params);
    ShelfAmplitude amplitude;
};

struct ApproxHighShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindHighShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idSlope};
    void setParams(const Dsp::Params& params);
    ShelfAmplitude amplitude;
};

struct ApproxBandShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindBandShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idBandwidth};
    void setParams(const Dsp::Params& params);
    ShelfAmplitude amplitude;
};
