#pragma once

#include "dsp/dspold/DspOldButter.h"
#include "dsp/dspold/DspOldLowPass.h"
#include "dsp/dspold/DspOldPoleFilterSpace.h"

namespace DspOld {

// Prewarped bilinear Butterworth low-pass of up to `Order` poles:
// |H| = 1 / sqrt(1 + (tan(pi f / fs) / tan(pi fc / fs))^(2N)), gain 1 at DC.
template <int Order, int Channels>
class ButterLowPass : public PoleFilterSpace<Butter, LowPass, Order, Channels> {
};

} // namespace DspOld
