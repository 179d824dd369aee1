#pragma once

#include "dsp/dspold/DspOldLayout.h"
#include "dsp/dspold/DspOldSpec.h"

namespace DspOld {

// Prewarped bilinear transform of an analog prototype to a digital low-pass
// at the cutoff Spec gives; zeros at infinity land at Nyquist (z = -1).
struct LowPass {
    void Transform(const Spec& spec, Layout& digital, const Layout& analog) const;
    static void TransformRoots(const Spec& spec, RootSet& out, const RootSet& in);
};

} // namespace DspOld
