#pragma once

#include <cmath>

// Rational soft clip of the desk's drive stages: odd, monotonic, with |s(x)|
// approaching 1 for large |x|.
inline double DeskSoftClip(double x)
{
    const double ax = std::fabs(x);
    const double x2 = x * x;
    const double p = x * (0.773062670268356 + ax + ax * x2 * (0.757118539838817 + 0.0139332362248817 * (x2 * x2)));
    return p / (std::fabs(p) + 0.795956503022967);
}

// The soft clip inside [-1, 1]; full scale beyond.
inline double DeskLimitedSoftClip(double x)
{
    if (x > 1.0)
        return 1.0;
    if (x < -1.0)
        return -1.0;
    return DeskSoftClip(x);
}

// Hard clip to [-1, 1] without a branch.
inline double DeskHardClip(double x)
{
    return std::fabs(0.5 * x + 0.5) - std::fabs(0.5 * x - 0.5);
}
