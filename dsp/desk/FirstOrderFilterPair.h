#pragma once

#include "dsp/desk/FirstOrderFilter.h"

#include <emmintrin.h>

// Two FirstOrderFilters stepped side by side in one SSE2 register, lane 0 the
// first filter, lane 1 the second. Each lane keeps its own coefficients and
// does the same operations in the same order as FirstOrderFilter::Step, so the
// results match the filters run alone bit for bit.
class FirstOrderFilterPair
{
public:
    FirstOrderFilterPair(const FirstOrderFilter& first, const FirstOrderFilter& second)
        : y1(_mm_set_pd(second.y1, first.y1)), x1(_mm_set_pd(second.x1, first.x1)),
          b0(_mm_set_pd(second.b0, first.b0)), b1(_mm_set_pd(second.b1, first.b1)),
          a1(_mm_set_pd(second.a1, first.a1))
    {
    }

    __m128d Step(__m128d input)
    {
        const __m128d x = _mm_add_pd(input, _mm_set1_pd(FirstOrderFilter::kDenormalOffset));
        const __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(a1, y1));
        x1 = x;
        y1 = y;
        return y;
    }

    // Hands the histories back to the filters they came from.
    void StoreHistories(FirstOrderFilter& first, FirstOrderFilter& second) const
    {
        _mm_storel_pd(&first.y1, y1);
        _mm_storeh_pd(&second.y1, y1);
        _mm_storel_pd(&first.x1, x1);
        _mm_storeh_pd(&second.x1, x1);
    }

private:
    __m128d y1;
    __m128d x1;
    __m128d b0;
    __m128d b1;
    __m128d a1;
};
