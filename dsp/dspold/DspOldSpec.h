#pragma once

#include <cmath>

namespace DspOld {

// What a pole filter is designed for. Owners pass sampleRate 1 and the
// cutoff as f / rate, so cutoffFreq is in cycles per sample; the designs are
// stable for 0 < cutoffFreq / sampleRate < 0.5.
struct Spec {
    int order;
    double sampleRate;
    double cutoffFreq;
};

// tan(pi fc / fs): the bilinear transform's prewarp of the cutoff.
inline double BilinearPrewarp(const Spec& spec)
{
    return std::tan(spec.cutoffFreq * 6.283185307179586 / spec.sampleRate * 0.5);
}

} // namespace DspOld
