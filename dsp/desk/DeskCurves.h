#pragma once

#include "simd/DoubleLanes.h"

// The desk's curves on one channel's value or two side by side (Simd::Lanes).

// Rational soft clip of the desk's drive stages: odd, monotonic, with |s(x)|
// approaching 1 for large |x|.
template <class Value>
Value DeskSoftClip(Value x)
{
    const Value ax = Simd::Abs(x);
    const Value x2 = x * x;
    const Value p = x * (0.773062670268356 + ax + ax * x2 * (0.757118539838817 + 0.0139332362248817 * (x2 * x2)));
    return p / (Simd::Abs(p) + 0.795956503022967);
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
    const Value clipped = Simd::Abs(0.5 * x + 0.5) - Simd::Abs(0.5 * x - 0.5);
    return !(Simd::Abs(x) >= 0x1p52) ? clipped : (x > 0.0 ? Value{} + 1.0 : Value{} - 1.0);
}
