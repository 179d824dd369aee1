#pragma once

#include "dsp/oversampling/HalfBandAllpassPaths.h"

#include <immintrin.h>

#include <cstddef>

// Halves the rate: path 0 takes the later and path 1 the earlier sample of
// each input pair, and the output is the mean of the two paths. A step takes
// two input samples and gives one output sample.
template <std::size_t N>
class HalfBandDownsampler : public HalfBandAllpassPaths<N, HalfBandDownsampler<N>>
{
    using Paths = HalfBandAllpassPaths<N, HalfBandDownsampler<N>>;
    friend Paths;

    static void Step(typename Paths::Sections& sections, const double* in, double* out, int i)
    {
        const __m128d earlierLater = _mm_loadu_pd(in + 2 * i);
        const __m128d paths = sections.Run(_mm_shuffle_pd(earlierLater, earlierLater, 1));
        out[i] = 0.5 * (_mm_cvtsd_f64(paths) + _mm_cvtsd_f64(_mm_unpackhi_pd(paths, paths)));
    }

    VELLUMBRA_AVX static void StereoStep(typename Paths::StereoSections& sections, const double* firstIn,
                                         double* firstOut, const double* secondIn, double* secondOut, int i)
    {
        // Each channel's (later, earlier) pair in the lanes of its paths.
        const __m256d earlierLater = _mm256_loadu2_m128d(secondIn + 2 * i, firstIn + 2 * i);
        const __m256d paths = sections.Run(_mm256_permute_pd(earlierLater, 0b0101));
        // (path 0 + path 1) * 0.5 per channel, in lanes 0 and 2.
        const __m256d means = _mm256_mul_pd(_mm256_hadd_pd(paths, paths), _mm256_set1_pd(0.5));
        firstOut[i] = _mm256_cvtsd_f64(means);
        secondOut[i] = _mm_cvtsd_f64(_mm256_extractf128_pd(means, 1));
    }
};
