#pragma once

#include "dsp/dspold/DspOldButter.h"
#include "dsp/dspold/DspOldHighPass.h"
#include "dsp/dspold/DspOldPoleFilterSpace.h"

namespace DspOld {

// Prewarped bilinear Butterworth high-pass of up to `Order` poles, with the
// low-pass magnitude's ratio inverted. Its zeros at DC are realised as
// z^-1 - 1, so the output is inverted: gain -1 at Nyquist for odd orders.
template <int Order, int Channels>
class ButterHighPass : public PoleFilterSpace<Butter, HighPass, Order, Channels> {
};

} // namespace DspOld
