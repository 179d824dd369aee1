#pragma once

#include "platform/dspfilters/Biquad.h"

#include <array>

namespace Dsp {

// Storage for a design's second-order sections, sized at compile time so that
// redesigning never allocates. The design decides how many sections are in use.
template <int MaxStages>
struct Cascade
{
    static constexpr int maxStages = MaxStages;

    std::array<Biquad, MaxStages> stages{};
    int numStages = 1;
};

} // namespace Dsp
