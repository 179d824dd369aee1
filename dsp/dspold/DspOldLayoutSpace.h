#pragma once

#include <complex>

#include "dsp/dspold/DspOldLayout.h"

namespace DspOld {

// Root storage for a layout of up to N poles and N zeros.
template <int N>
class LayoutSpace : public virtual Layout {
public:
    LayoutSpace()
    {
        poleSet.capacity = N;
        poleSet.values = poleValues;
        zeroSet.capacity = N;
        zeroSet.values = zeroValues;
        poles = &poleSet;
        zeros = &zeroSet;
    }

private:
    RootSet poleSet;
    RootSet zeroSet;
    std::complex<double> poleValues[N] = {};
    std::complex<double> zeroValues[N] = {};
};

} // namespace DspOld
