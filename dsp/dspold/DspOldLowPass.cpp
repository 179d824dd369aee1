/*
 * Maps an analog prototype's poles and zeros into a digital layout by the prewarped bilinear
 * transform.
 */
#include "dsp/dspold/DspOldLowPass.h"

#include "dsp/dspold/DspOldBilinear.h"

namespace DspOld {

void LowPass::Transform(const Spec& spec, Layout& digital, const Layout& analog) const
{
    TransformRoots(spec, *digital.poles, *analog.poles);
    TransformRoots(spec, *digital.zeros, *analog.zeros);
    digital.normalW = analog.normalW;
    digital.normalGain = analog.normalGain;
}

void LowPass::TransformRoots(const Spec& spec, RootSet& out, const RootSet& in)
{
    // Poles and zeros are transformed by separate calls, each computing the same prewarp from
    // spec.
    BilinearTransformRoots(out, in, BilinearPrewarp(spec), 1.0);
}

} // namespace DspOld
