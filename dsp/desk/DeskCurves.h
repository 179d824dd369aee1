#pragma once

#include "platform/dspfilters/DoubleLanes.h"

#include <cmath>
#include <cstdint>

// The desk's curves on one channel's value or two side by side (Dsp::Lanes).

// |x|, lane by lane: the sign bit cleared.
inline double DeskAbs(double x)
{
    return std::fabs(x);
}

inline Dsp::DoublePair DeskAbs(Dsp::DoublePair x)
{
    using Bits = std::int64_t __attribute__((vector_size(sizeof(Dsp::DoublePair))));
    return reinterpret_cast<Dsp::DoublePair>(reinterpret_cast<Bits>(x) & INT64_MAX);
}

// Rational soft clip of the desk's drive stages: odd, monotonic, with |s(x)|
// approaching 1 for large |x|.
template <class Value>
Value DeskSoftClip(Value x)
{
    const Value ax = DeskAbs(x);
    const Value x2 = x * x;
    const Value p = x * (0.773062670268356 + ax + ax * x2 * (0.757118539838817 + 0.0139332362248817 * (x2 * x2)));
    return p / (DeskAbs(p) + 0.795956503022967);
}

// The soft clip inside [-1, 1]; full scale beyond.
template <class Value>
Value DeskLimitedSoftClip(Value x)
{
    return x > 1.0 ? Value{} + 1.0 : (x < -1.0 ? Value{} - 1.0 : DeskSoftClip(x));
}

// Hard clip to [-1, 1] without a branch. From 2^52 on, the halves no longer
// hold the 0.5 added to them (1e17 came out as 0), so full scale is chosen
// there; below, the sum keeps the bits it has always had.
template <class Value>
Value DeskHardClip(Value x)
{
    const Value clipped = DeskAbs(0.5 * x + 0.5) - DeskAbs(0.5 * x - 0.5);
    return !(DeskAbs(x) >= 0x1p52) ? clipped : (x > 0.0 ? Value{} + 1.0 : Value{} - 1.0);
}
