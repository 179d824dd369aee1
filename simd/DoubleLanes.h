#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Simd {

// A vector of two doubles that each operation treats lane by lane, with IEEE
// rounding per lane: the same results as scalar operations. Scalars mixed
// into a vector expression stand for the same value in both lanes.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

// Four doubles, for the AVX paths that run two channels' stages side by side.
using DoubleQuad = double __attribute__((vector_size(4 * sizeof(double))));

// |x|, lane by lane: the sign bit cleared, as std::fabs clears it.
inline double Abs(double x)
{
    return std::fabs(x);
}

inline DoublePair Abs(DoublePair x)
{
    using Bits = std::int64_t __attribute__((vector_size(sizeof(DoublePair))));
    return reinterpret_cast<DoublePair>(reinterpret_cast<Bits>(x) & INT64_MAX);
}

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

} // namespace Simd
