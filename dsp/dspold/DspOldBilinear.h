#pragma once

#include "dsp/dspold/DspOldRootSet.h"

namespace DspOld {

// Maps s-plane roots to the z-plane: z = sign (1 + s) / (1 - s) with
// s = scale * root; a zero at +infinity goes to its limit, -sign. The low-pass
// uses sign +1 (s scaled by the prewarp), the high-pass sign -1 (s divided
// by it, the s -> a/s substitution). Roots beyond out's room are dropped.
void BilinearTransformRoots(RootSet& out, const RootSet& in, double scale, double sign);

} // namespace DspOld
