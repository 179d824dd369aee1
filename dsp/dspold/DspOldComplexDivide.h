#pragma once

#include <cmath>
#include <complex>
#include <limits>

namespace DspOld {

// num / den, or NaN in both parts when den has a NaN part or is zero, so a
// degenerate pole, zero or response shows as NaN rather than as infinity.
inline std::complex<double> DivideOrNaN(std::complex<double> num, std::complex<double> den)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(den.real()) || std::isnan(den.imag()))
        return {nan, nan};
    const double norm = den.real() * den.real() + den.imag() * den.imag();
    if (norm == 0.0 || std::isnan(norm))
        return {nan, nan};
    return {(num.real() * den.real() + num.imag() * den.imag()) / norm,
            (num.imag() * den.real() - num.real() * den.imag()) / norm};
}

} // namespace DspOld
