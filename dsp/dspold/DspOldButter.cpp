#include "dsp/dspold/DspOldButter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DspOld {

namespace {

// The largest double below 1. Keeps the prototype poles a hair inside the
// unit circle, as the designs always have.
constexpr double kPoleRadius = 0.9999999999999999;

} // namespace

void Butter::Design(const Spec& spec)
{
    const int order = std::clamp(spec.order, 0, std::min(poles->capacity, zeros->capacity));
    poles->count = order;
    zeros->count = order;
    for (int k = 0; k < order; ++k) {
        const double theta = (2 * k + 1) * 3.141592653589793 / static_cast<double>(2 * order) + 1.5707963267948966;
        poles->values[k] = {std::cos(theta) * kPoleRadius, std::sin(theta) * kPoleRadius};
        zeros->values[k] = {std::numeric_limits<double>::infinity(), 0.0};
    }
    normalW = 0.0;
    normalGain = 1.0;
}

} // namespace DspOld
