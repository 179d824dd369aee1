#pragma once

#include "simd/DoubleLanes.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

// Fast approximations behind the EQ band's shelving designs, which are
// recomputed for every sample while a setting glides. The desk's shelves and
// bell are defined by these values (sine and cosine within about a thousandth,
// roots up to 6.07 % high), so they must not be replaced by the exact functions.
// The roots also take a vector of two doubles, root by root with the same
// results, for designs that work on two samples at once.

namespace ApproxMathDetail {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The bits of a double, or of each lane of a vector of two doubles.
template <class Value>
using Bits = std::conditional_t<std::is_same_v<Value, double>, std::int64_t,
                                std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))))>;

// Two parabolic stages; valid for x in [-pi, pi]. The constants are the
// rounded decimals the designs have always used, not 4/pi and 4/pi^2.
inline double ParabolicSine(double x)
{
    double y = 1.27323954 * x;
    if (x < 0.0)
        y += 0.405284735 * x * x;
    else
        y -= 0.405284735 * x * x;
    return 0.225 * (y * std::abs(y) - y) + y;
}

} // namespace ApproxMathDetail

// Sine and cosine of x in radians. x is wrapped by one turn at most, so only
// arguments within [-3 pi, 3 pi] give meaningful results.
inline void ApproxSinCos(double x, double* sine, double* cosine)
{
    using namespace ApproxMathDetail;
    if (x < -kPi)
        x += kTwoPi;
    else if (x > kPi)
        x -= kTwoPi;
    *sine = ParabolicSine(x);

    double shifted = x + 1.5707963267948966;
    if (shifted > kPi)
        shifted -= kTwoPi;
    *cosine = ParabolicSine(shifted);
}

// Square root by halving the exponent in the bit pattern: exact for powers of
// four, otherwise up to 6.07 % above the true root (ApproxSqrt(2) = 1.5).
template <class Value>
Value ApproxSqrt(Value v)
{
    const auto bits = std::bit_cast<ApproxMathDetail::Bits<Value>>(v);
    return std::bit_cast<Value>((bits >> 1) + 0x1FF8000000000000);
}
