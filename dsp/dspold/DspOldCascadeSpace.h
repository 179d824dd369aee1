#pragma once

#include "dsp/dspold/DspOldCascade.h"

namespace DspOld {

// Stage storage for a filter of order N: one stage per pole pair.
template <int N>
class CascadeSpace : public virtual Cascade {
public:
    static constexpr int kStages = (N + 1) / 2;

    CascadeSpace()
    {
        maxStages = kStages;
        stages = storage;
    }

private:
    // Zeroed so the ramp starts at zero and an undesigned stage is silent.
    Stage storage[kStages] = {};
};

} // namespace DspOld
