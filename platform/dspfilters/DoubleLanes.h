#pragma once

#include <type_traits>

namespace Dsp {

// A vector of two doubles that each operation treats lane by lane, with IEEE
// rounding per lane: the same results as scalar operations. Scalars mixed
// into a vector expression stand for the same value in both lanes.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

// The values of one channel (a double) or of two side by side.
template <int Channels>
using Lanes = std::conditional_t<Channels == 2, DoublePair, double>;

// One value per channel, get(channel) called for channel 0 first.
template <int Channels, class Get>
Lanes<Channels> Gather(Get get)
{
    if constexpr (Channels == 2)
        return DoublePair{get(0), get(1)};
    else
        return get(0);
}

template <int Channels>
double Lane(const Lanes<Channels>& value, int channel)
{
    if constexpr (Channels == 2)
        return value[channel];
    else
        return value;
}

} // namespace Dsp
