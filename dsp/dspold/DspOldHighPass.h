#pragma once

#include "dsp/dspold/DspOldLayout.h"
#include "dsp/dspold/DspOldSpec.h"

namespace DspOld {

// Low-pass-to-high-pass substitution s -> a/s followed by the bilinear
// transform; zeros at infinity land at DC (z = +1) and the normalisation
// moves to Nyquist.
struct HighPass {
    void Transform(const Spec& spec, Layout& digital, const Layout& analog) const;
    static void TransformRoots(const Spec& spec, RootSet& out, const RootSet& in);
};

} // namespace DspOld
