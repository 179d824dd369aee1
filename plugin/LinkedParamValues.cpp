#include "plugin/LinkedParamValues.h"

// Constant-initialised to zeros, so it is ready before any code runs.
std::array<std::atomic<double>, kNumParams> LinkedParamValues{};
