#pragma once

#include <complex>

namespace DspOld {

// Poles or zeros of a layout; `values` points into the owning LayoutSpace.
struct RootSet {
    int capacity = 0;
    std::complex<double>* values = nullptr;
    int count = 0;
};

} // namespace DspOld
