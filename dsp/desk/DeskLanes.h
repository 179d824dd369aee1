#pragma once

#include "platform/dspfilters/DoubleLanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

// The values of one or two desk channels side by side (Dsp::Lanes): each lane
// gives what its channel gives alone, bit for bit. What the desk needs beyond
// additions and multiplications:

using DeskPairMask = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));

// What a comparison of Dsp::Lanes gives, and what `mask ? a : b` picks by.
template <int Lanes>
using DeskMask = std::conditional_t<Lanes == 2, DeskPairMask, bool>;

template <int Lanes>
DeskMask<Lanes> DeskMaskOf(const std::array<bool, Lanes>& on)
{
    if constexpr (Lanes == 2)
        return DeskPairMask{on[0] ? -1 : 0, on[1] ? -1 : 0};
    else
        return on[0];
}

// |x|, lane by lane: the sign bit cleared.
inline double DeskAbs(double x)
{
    return std::fabs(x);
}

inline Dsp::DoublePair DeskAbs(Dsp::DoublePair x)
{
    return reinterpret_cast<Dsp::DoublePair>(reinterpret_cast<DeskPairMask>(x) & INT64_MAX);
}
