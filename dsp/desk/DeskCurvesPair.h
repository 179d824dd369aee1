#pragma once

#include <emmintrin.h>

// The desk curves of DeskCurves.h on two lanes at once, with the same
// operations in the same order, so each lane matches the scalar curve bit for
// bit.

inline __m128d DeskAbsPair(__m128d x)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

inline __m128d DeskSoftClipPair(__m128d x)
{
    const __m128d ax = DeskAbsPair(x);
    const __m128d x2 = _mm_mul_pd(x, x);
    const __m128d inner = _mm_add_pd(_mm_set1_pd(0.757118539838817),
                                     _mm_mul_pd(_mm_set1_pd(0.0139332362248817), _mm_mul_pd(x2, x2)));
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_set1_pd(0.773062670268356), ax), _mm_mul_pd(_mm_mul_pd(ax, x2), inner));
    const __m128d p = _mm_mul_pd(x, sum);
    return _mm_div_pd(p, _mm_add_pd(DeskAbsPair(p), _mm_set1_pd(0.795956503022967)));
}

inline __m128d DeskLimitedSoftClipPair(__m128d x)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d minusOne = _mm_set1_pd(-1.0);
    const __m128d above = _mm_cmpgt_pd(x, one);
    const __m128d below = _mm_cmplt_pd(x, minusOne);
    const __m128d inside = _mm_andnot_pd(_mm_or_pd(above, below), DeskSoftClipPair(x));
    return _mm_or_pd(inside, _mm_or_pd(_mm_and_pd(above, one), _mm_and_pd(below, minusOne)));
}

inline __m128d DeskHardClipPair(__m128d x)
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d scaled = _mm_mul_pd(half, x);
    return _mm_sub_pd(DeskAbsPair(_mm_add_pd(scaled, half)), DeskAbsPair(_mm_sub_pd(scaled, half)));
}
