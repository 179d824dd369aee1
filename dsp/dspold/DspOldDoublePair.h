#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DSPOLD_DOUBLE_PAIR_SSE2 1
#endif

namespace DspOld {

// Two doubles, one per channel, that go through the same additions and
// multiplications together. Each lane is rounded exactly as the scalar
// operation rounds it (SSE2 packed add and multiply, never a fused
// multiply-add), so a recursion run on a pair gives each channel bit for bit
// what it gives that channel alone, in about the time of one.
class DoublePair {
public:
    DoublePair() = default;

#if defined(DSPOLD_DOUBLE_PAIR_SSE2)
    explicit DoublePair(double both) : lanes(_mm_set1_pd(both)) {}
    DoublePair(double first, double second) : lanes(_mm_set_pd(second, first)) {}

    double First() const { return _mm_cvtsd_f64(lanes); }
    double Second() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(lanes, lanes)); }

    friend DoublePair operator+(DoublePair a, DoublePair b) { return DoublePair(_mm_add_pd(a.lanes, b.lanes)); }
    friend DoublePair operator*(DoublePair a, DoublePair b) { return DoublePair(_mm_mul_pd(a.lanes, b.lanes)); }

private:
    explicit DoublePair(__m128d both) : lanes(both) {}

    __m128d lanes;
#else
    explicit DoublePair(double both) : first(both), second(both) {}
    DoublePair(double first, double second) : first(first), second(second) {}

    double First() const { return first; }
    double Second() const { return second; }

    friend DoublePair operator+(DoublePair a, DoublePair b) { return {a.first + b.first, a.second + b.second}; }
    friend DoublePair operator*(DoublePair a, DoublePair b) { return {a.first * b.first, a.second * b.second}; }

private:
    double first;
    double second;
#endif
};

} // namespace DspOld
