#pragma once

#include "dsp/dspold/DspOldBiquadEq.h"
#include "dsp/dspold/DspOldBiquadFilter.h"

namespace DspOld {

// A peaking stage with its own history: design with BiquadEq::Setup, then
// process with CascadeFilter::Process.
template <int Channels>
class BiquadPeak : public BiquadEq, public BiquadFilter<Channels> {
};

} // namespace DspOld
