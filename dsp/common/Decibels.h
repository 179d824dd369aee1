#pragma once

#include <cmath>

// Gains are taken in decibels at every interface and kept linear inside.
// exp(dB * ln(10) / 20) is 10^(dB/20); the constant is rounded as the
// controls have always used it, so stored gains map to the same factors.
inline double DbToGain(double dB)
{
    return std::exp(dB * 0.1151292546497);
}
