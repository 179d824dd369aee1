#pragma once

#include "dsp/oversampling/HalfBandAllpassPaths.h"

#include <immintrin.h>

#include <cstddef>

// Doubles the rate: every input sample feeds both paths, path 0 gives the
// earlier and path 1 the later output sample. A step takes one input sample
// and gives two output samples.
template <std::size_t N>
class HalfBandUpsampler : public HalfBandAllpassPaths<N, HalfBandUpsampler<N>>
{
    using Paths = HalfBandAllpassPaths<N, HalfBandUpsampler<N>>;
    friend Paths;

    static void Step(typename Paths::Sections& sections, const double* in, double* out, int i)
    {
        _mm_storeu_pd(out + 2 * i, sections.Run(_mm_set1_pd(in[i])));
    }

    VELLUMBRA_AVX static void StereoStep(typename Paths::StereoSections& sections, const double* firstIn,
                                         double* firstOut, const double* secondIn, double* secondOut, int i)
    {
        const __m256d in = _mm256_set_m128d(_mm_set1_pd(secondIn[i]), _mm_set1_pd(firstIn[i]));
        _mm256_storeu2_m128d(secondOut + 2 * i, firstOut + 2 * i, sections.Run(in));
    }
};
