#pragma once

#include "dsp/DspOldBiquadHs.h"
#include "dsp/DspOldBiquadFilter.h"

namespace DspOld {

// A high-shelf stage with its own history: design with BiquadHs::Setup, then
// process with CascadeFilter::Process.
template <int Channels>
class BiquadHighShelf : public BiquadHs, public BiquadFilter<Channels> {
};

} // namespace DspOld
