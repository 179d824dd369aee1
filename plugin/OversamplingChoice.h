#pragma once

#include <optional>

#include "dsp/oversampling/PolyphaseOversampler.h"

// Hosts are told this latency for 2x and 4x oversampling (0 without).
inline constexpr int kOversamplingLatency = 5;
// The value of "Oversampling" that lets the host rate choose.
inline constexpr double kOversamplingAuto = 3.0;
// "Auto" aims at this processing rate.
inline constexpr int kAutoOversamplingRate = 192000;

// The factor for a value of "Oversampling" ("None", "2X", "4X", "Auto") at
// the host rate; "Auto" takes floor(192000 / rate): 4 or more gives 4x, 2 or
// 3 gives 2x, less gives none. A factor whose rate the limiter cannot run
// at (4x above 705600 Hz) gives the highest one it can run at. Nothing for a
// value outside the list.
std::optional<OversamplingFactor> ResolveOversampling(double choice, double hostRate);

inline int OversamplingLatency(OversamplingFactor factor)
{
    return factor == kFactorNone ? 0 : kOversamplingLatency;
}
