#pragma once

#include "dsp/dspold/DspOldBiquadLs.h"
#include "dsp/dspold/DspOldBiquadFilter.h"

namespace DspOld {

// A low-shelf stage with its own history: design with BiquadLs::Setup, then
// process with CascadeFilter::Process.
template <int Channels>
class BiquadLowShelf : public BiquadLs, public BiquadFilter<Channels> {
};

} // namespace DspOld
