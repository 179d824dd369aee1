#pragma once

#include "dsp/HalfBandAllpassPaths.h"

#include <cstddef>

// Halves the rate: path 0 takes the later and path 1 the earlier sample of
// each input pair, and the output is the mean of the two paths.
template <std::size_t N>
class HalfBandDownsampler : public HalfBandAllpassPaths<N>
{
public:
    // 2n input samples to n output samples.
    void Process(const double* in, double* out, int n)
    {
        auto sections = this->Load();
        for (int i = 0; i < n; ++i)
        {
            double path0 = 0.0;
            double path1 = 0.0;
            sections.Run(in[2 * i + 1], in[2 * i], path0, path1);
            out[i] = 0.5 * (path0 + path1);
        }
        this->Store(sections);
    }
};
