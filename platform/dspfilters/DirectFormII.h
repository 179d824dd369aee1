#pragma once

#include "platform/dspfilters/Biquad.h"

namespace Dsp {

// The two delayed intermediate values of one second-order section in direct form II.
struct DirectFormII
{
    double v1 = 0.0;
    double v2 = 0.0;

    double process(double in, const Biquad& s)
    {
        const double w = in - s.a1 * v1 - s.a2 * v2;
        const double out = s.b0 * w + s.b1 * v1 + s.b2 * v2;
        v2 = v1;
        v1 = w;
        return out;
    }
};

} // namespace Dsp
