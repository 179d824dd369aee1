#pragma once

#include <array>
#include <atomic>

#include "plugin/ParamIndex.h"

// The process-wide table through which instances share parameter values:
// every parameter change of any instance writes its plain value into its slot
// (atomic exchange), and every instance's idle tick reads it. All 0.0 when the
// module is loaded; no lock.
extern std::array<std::atomic<double>, kNumParams> LinkedParamValues;

// The parameters each idle tick adopts from the table while its "Link" slot
// is not 0, in the order the tick visits them.
inline constexpr std::array<ParamIndex, 9> kLinkedParams = {
    kLink, kTapeType, kTapeSpeed, kMixerHiss, kTapeHiss, kMixerEnabled, kTapeEnabled, kOversampling, kGainCompensation,
};
