#pragma once

#include "dsp/dspold/DspOldLayout.h"

namespace DspOld {

// An analog prototype: s-plane poles and zeros, and the frequency and gain
// the digital filter is normalised to.
class Prototype : public virtual Layout {
};

} // namespace DspOld
