#pragma once

#include "dsp/dspold/DspOldBiquadHp.h"
#include "dsp/dspold/DspOldBiquadFilter.h"

namespace DspOld {

// A high-pass stage with its own history: design with BiquadHp::Setup, then
// process with CascadeFilter::Process.
template <int Channels>
class BiquadHighPass : public BiquadHp, public BiquadFilter<Channels> {
};

} // namespace DspOld
