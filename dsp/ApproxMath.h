#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

// Fast approximations behind the EQ band's shelving designs, which are
// recomputed for every sample while a setting glides. The desk's shelves and
// bell are defined by these values (sine and cosine within about a thousandth,
// roots up to 6.07 % high), so they must not be replaced by the exact functions.
//
// Each takes a double or a vector of two doubles: a vector goes through the same
// operations lane by lane, each lane rounded as the scalar operation rounds
// it, so that several samples of a glide are designed at once.

namespace ApproxMathDetail {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The bits of a double, or of each lane of a vector of two doubles.
template <class Value>
using LaneBits = std::conditional_t<std::is_same_v<Value, double>, std::int64_t,
                                    std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))))>;

// |v|: the sign bit cleared, as std::abs clears it.
template <class Value>
Value AbsoluteValue(Value v)
{
    if constexpr (std::is_same_v<Value, double>)
        return std::abs(v);
    else
        return std::bit_cast<Value>(std::bit_cast<LaneBits<Value>>(v) & 0x7FFFFFFFFFFFFFFF);
}

// Two parabolic stages; valid for x in [-pi, pi]. The constants are the
// rounded decimals the designs have always used, not 4/pi and 4/pi^2.
template <class Value>
Value ParabolicSine(Value x)
{
    const Value linear = 1.27323954 * x;
    const Value square = 0.405284735 * x * x;
    const Value y = x < 0.0 ? linear + square : linear - square;
    return 0.225 * (y * AbsoluteValue(y) - y) + y;
}

} // namespace ApproxMathDetail

// Sine and cosine of x in radians. x is wrapped by one turn at most, so only
// arguments within [-3 pi, 3 pi] give meaningful results.
template <class Value>
void ApproxSinCos(Value x, Value* sine, Value* cosine)
{
    using namespace ApproxMathDetail;
    x = x < -kPi ? x + kTwoPi : (x > kPi ? x - kTwoPi : x);
    *sine = ParabolicSine(x);

    const Value shifted = x + 1.5707963267948966;
    *cosine = ParabolicSine(shifted > kPi ? shifted - kTwoPi : shifted);
}

// Square root by halving the exponent in the bit pattern: exact for powers of
// four, otherwise up to 6.07 % above the true root (ApproxSqrt(2) = 1.5).
template <class Value>
Value ApproxSqrt(Value v)
{
    const auto bits = std::bit_cast<ApproxMathDetail::LaneBits<Value>>(v);
    return std::bit_cast<Value>((bits >> 1) + 0x1FF8000000000000);
}
