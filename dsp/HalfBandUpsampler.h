#pragma once

#include "dsp/HalfBandAllpassPaths.h"

#include <cstddef>

// Doubles the rate: every input sample feeds both paths, path 0 gives the
// earlier and path 1 the later output sample.
template <std::size_t N>
class HalfBandUpsampler : public HalfBandAllpassPaths<N>
{
public:
    // n input samples to 2n output samples.
    void Process(const double* in, double* out, int n)
    {
        auto sections = this->Load();
        for (int i = 0; i < n; ++i)
            sections.Run(in[i], in[i], out[2 * i], out[2 * i + 1]);
        this->Store(sections);
    }
};
