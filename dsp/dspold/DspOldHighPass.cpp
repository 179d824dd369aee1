/*
 * Maps an analog low-pass prototype to a digital high-pass by bilinear-transforming its poles and
 * zeros with the reciprocal prewarp and sign -1.
 */
#include "dsp/dspold/DspOldHighPass.h"

#include "dsp/dspold/DspOldBilinear.h"

namespace DspOld {

void HighPass::Transform(const Spec& spec, Layout& digital, const Layout& analog) const
{
    TransformRoots(spec, *digital.poles, *analog.poles);
    TransformRoots(spec, *digital.zeros, *analog.zeros);
    // The gain reference reflects about Nyquist, so a prototype normalised at DC (w = 0) is
    // normalised at w = pi.
    digital.normalW = 3.141592653589793 - analog.normalW;
    digital.normalGain = analog.normalGain;
}

void HighPass::TransformRoots(const Spec& spec, RootSet& out, const RootSet& in)
{
    BilinearTransformRoots(out, in, 1.0 / BilinearPrewarp(spec), -1.0);
}

} // namespace DspOld
