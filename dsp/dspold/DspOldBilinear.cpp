/*
 * Maps s-plane roots to z-plane roots one at a time with the bilinear transform.
 */
#include "dsp/dspold/DspOldBilinear.h"

#include <algorithm>
#include <cmath>

#include "dsp/dspold/DspOldComplexDivide.h"

namespace DspOld {

void BilinearTransformRoots(RootSet& out, const RootSet& in, double scale, double sign)
{
    // The count is limited by in's capacity and clamped to out's room, so a negative count gives
    // no roots.
    out.count = std::clamp(std::min(in.count, in.capacity), 0, out.capacity);
    for (int i = 0; i < out.count; ++i) {
        const std::complex<double> root = in.values[i];
        // A root at +infinity has no finite quotient, so its limit, -sign, is stored.
        if (root.real() == INFINITY && root.imag() == 0.0) {
            out.values[i] = {-sign, 0.0};
            continue;
        }
        const std::complex<double> s = scale * root;
        out.values[i] = sign * DivideOrNaN(1.0 + s, 1.0 - s);
    }
}

} // namespace DspOld
