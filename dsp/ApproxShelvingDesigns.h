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

// The same designs as design types for Dsp::SmoothedFilterDesign, so their
// coefficients are also the ones recomputed on every sample of a glide.

struct ApproxLowShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindLowShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idSlope};
    void setParams(const Dsp::Params& params) { DesignLowShelf(params[0], params[1], params[2], params[3], stages[0]); }
};

struct ApproxHighShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindHighShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idSlope};
    void setParams(const Dsp::Params& params) { DesignHighShelf(params[0], params[1], params[2], params[3], stages[0]); }
};

struct ApproxBandShelfDesign : Dsp::Cascade<1>
{
    static constexpr Dsp::Kind kind = Dsp::kindBandShelf;
    static constexpr std::array paramIds{Dsp::idSampleRate, Dsp::idFrequency, Dsp::idGain, Dsp::idBandwidth};
    void setParams(const Dsp::Params& params) { DesignBandShelf(params[0], params[1], params[2], params[3], stages[0]); }
};
