#pragma once

#include "platform/dspfilters/Biquad.h"
#include "platform/dspfilters/Cascade.h"
#include "platform/dspfilters/Params.h"

#include <array>

// Butterworth designs by the bilinear transform, the corner prewarped: with
// W = tan(w/2) / tan(wc/2) and order N, the low-pass has |H|^2 = 1/(1 + W^2N)
// and the high-pass 1/(1 + W^-2N). The shelves place the zeros and poles on
// the Butterworth angles at radii g and 1/g (g^2N = linear gain G), so the
// corner sits in the middle of the shelf in dB: the low shelf has
// |H|^2 = (W^2N + G)/(W^2N + 1/G), the high shelf (1 + G W^2N)/(1 + W^2N/G).
namespace Dsp::Butterworth {

enum class Response
{
    lowPass,
    highPass,
    lowShelf,
    highShelf,
};

// Fills the sections for an order-N response and returns how many are used:
// N/2 second-order sections, then a first-order one when N is odd.
int DesignStages(Response response, int order, double sampleRate, double frequency, double gainDb, Biquad* stages);

// The order a parameter value asks for, truncated (it passes fractional
// values while gliding) and kept within what the design has room for.
int OrderFromParam(double value, int maxOrder);

template <Response R>
constexpr auto ParamIdsOf()
{
    if constexpr (R == Response::lowShelf || R == Response::highShelf)
        return std::array{idSampleRate, idOrder, idFrequency, idGain};
    else
        return std::array{idSampleRate, idOrder, idFrequency};
}

template <Response R>
constexpr Kind KindOf()
{
    switch (R)
    {
        case Response::lowPass: return kindLowPass;
        case Response::highPass: return kindHighPass;
        case Response::lowShelf: return kindLowShelf;
        case Response::highShelf: return kindHighShelf;
    }
    return kindOther;
}

template <Response R, int MaxOrder>
struct ResponseDesign : Cascade<(MaxOrder + 1) / 2>
{
    static constexpr Kind kind = KindOf<R>();
    static constexpr auto paramIds = ParamIdsOf<R>();

    void setParams(const Params& params)
    {
        const double gainDb = paramIds.size() > 3 ? params[3] : 0.0;
        this->numStages = DesignStages(R, OrderFromParam(params[1], MaxOrder), params[0], params[2], gainDb, this->stages.data());
    }
};

namespace Design {

template <int MaxOrder>
using LowPass = ResponseDesign<Response::lowPass, MaxOrder>;
template <int MaxOrder>
using HighPass = ResponseDesign<Response::highPass, MaxOrder>;
template <int MaxOrder>
using LowShelf = ResponseDesign<Response::lowShelf, MaxOrder>;
template <int MaxOrder>
using HighShelf = ResponseDesign<Response::highShelf, MaxOrder>;

} // namespace Design

} // namespace Dsp::Butterworth
