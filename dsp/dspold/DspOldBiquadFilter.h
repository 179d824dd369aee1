#pragma once

#include "dsp/dspold/DspOldCascadeFilter.h"

namespace DspOld {

// History storage for a one-stage cascade over `Channels` interleaved channels.
template <int Channels>
class BiquadFilter : public CascadeFilter {
public:
    BiquadFilter()
    {
        numChannels = Channels;
        history = storage;
    }

private:
    double storage[Channels * 4] = {};
};

} // namespace DspOld
