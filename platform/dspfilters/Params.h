#pragma once

#include <array>

namespace Dsp {

// Identifiers by which a caller names a design parameter, whatever its
// position in that design's parameter list.
enum ParamID
{
    idSampleRate = 0,
    idFrequency = 1,
    idQ = 2,
    idBandwidth = 3,   // octaves
    idBandwidthHz = 4,
    idGain = 5,        // dB
    idSlope = 6,
    idOrder = 7,
};

constexpr int maxParameters = 8;

// A design's parameter values, by position in that design's list.
struct Params
{
    std::array<double, maxParameters> value{};

    double& operator[](int index) { return value[index]; }
    double operator[](int index) const { return value[index]; }
};

// The value a new design takes for a parameter.
constexpr double defaultParamValue(ParamID id)
{
    constexpr std::array<double, maxParameters> defaults{44100, 2000, 1, 1, 1720, -6, 1, 2};
    return defaults[id];
}

// What a design does to the spectrum, as far as callers need to tell designs apart.
enum Kind
{
    kindLowPass,
    kindHighPass,
    kindBandPass,
    kindBandStop,
    kindLowShelf,
    kindHighShelf,
    kindBandShelf,
    kindOther,
};

} // namespace Dsp
