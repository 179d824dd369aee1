#pragma once

#include "dsp/dspold/DspOldBiquadHs.h"
#include "dsp/dspold/DspOldBiquadFilter.h"

namespace DspOld {

// A high-shelf stage with its own history: design with BiquadHs::Setup, then
// process with CascadeFilter::Process.
template <int Channels>
class BiquadHighShelf : public BiquadHs, public BiquadFilter<Channels> {
};

} // namespace DspOld
