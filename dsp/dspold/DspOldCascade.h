#pragma once

#include <complex>

#include "dsp/dspold/DspOldStage.h"

namespace DspOld {

// A run of second-order stages. The storage lives in a CascadeSpace that
// points `stages` at itself, so a cascade is never copied or moved.
class Cascade {
public:
    Cascade() = default;
    Cascade(const Cascade&) = delete;
    Cascade& operator=(const Cascade&) = delete;

    // Response of the `numStages` stages at w radians per sample; NaN in both
    // parts when the denominator is zero or NaN, 1 with no stages.
    std::complex<double> Response(double w) const;

    int numStages = 0;
    int maxStages = 0;
    Stage* stages = nullptr;
};

} // namespace DspOld
