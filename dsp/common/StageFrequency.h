#pragma once

#include <algorithm>

// Normalised design frequency hz / rate for the older filter designs. A stage
// that would reach half the rate (the 12 kHz tape stages at a 22050 Hz host,
// every treble stage and the saturator's 4500 Hz shelves at 8000 or 9000 Hz)
// sits just below it instead, where every design stays stable: close enough
// that only stages at or above it move, far enough that Butterworth poles
// keep a safe distance from z = -1.
inline constexpr double kHighestStageFrequency = 0.499;

inline double StageFrequency(double hz, double rate)
{
    return std::min(hz / std::max(rate, 1.0), kHighestStageFrequency);
}
