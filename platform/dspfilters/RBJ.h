#pragma once

#include "platform/dspfilters/Cascade.h"
#include "platform/dspfilters/Params.h"

#include <array>

// The Audio EQ Cookbook's second-order designs (Robert Bristow-Johnson),
// with exact sine and cosine: each is the bilinear transform of its analog
// prototype with the frequency prewarped to the design frequency.
namespace Dsp::RBJ::Design {

// Designs shaped by a Q.
struct QDesign : Cascade<1>
{
    static constexpr std::array paramIds{idSampleRate, idFrequency, idQ};
};

// Designs shaped by a bandwidth in octaves between the -3 dB points.
struct BandwidthDesign : Cascade<1>
{
    static constexpr std::array paramIds{idSampleRate, idFrequency, idBandwidth};
};

struct LowPass : QDesign
{
    static constexpr Kind kind = kindLowPass;
    void setParams(const Params& params);
};

struct HighPass : QDesign
{
    static constexpr Kind kind = kindHighPass;
    void setParams(const Params& params);
};

struct AllPass : QDesign
{
    static constexpr Kind kind = kindOther;
    void setParams(const Params& params);
};

// Band-pass with a constant 0 dB peak gain.
struct BandPass2 : BandwidthDesign
{
    static constexpr Kind kind = kindBandPass;
    void setParams(const Params& params);
};

struct BandStop : BandwidthDesign
{
    static constexpr Kind kind = kindBandStop;
    void setParams(const Params& params);
};

} // namespace Dsp::RBJ::Design
