#pragma once

#include "dsp/desk/FirstOrderFilter.h"
#include "simd/DoubleLanes.h"

#include <array>

// One FirstOrderFilter, or two side by side (lane 0 the first), held as
// values over a block so that they stay in registers. Every lane does the
// filter's operations in its order, so two filters stepped together give
// what each gives alone, bit for bit.
template <int Lanes>
class FirstOrderFilterLanes
{
public:
    using Value = Simd::Lanes<Lanes>;

    explicit FirstOrderFilterLanes(const std::array<FirstOrderFilter*, Lanes>& filters)
        : y1(Simd::Gather<Lanes>([&](int lane) { return filters[lane]->y1; })),
          x1(Simd::Gather<Lanes>([&](int lane) { return filters[lane]->x1; })),
          b0(Simd::Gather<Lanes>([&](int lane) { return filters[lane]->b0; })),
          b1(Simd::Gather<Lanes>([&](int lane) { return filters[lane]->b1; })),
          a1(Simd::Gather<Lanes>([&](int lane) { return filters[lane]->a1; }))
    {
    }

    // Filters one sample per lane: y = b0 x + b1 x[-1] + a1 y[-1].
    Value Step(Value input)
    {
        const Value x = input + FirstOrderFilter::kDenormalOffset;
        const Value y = (b0 * x + b1 * x1) + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // Hands the histories back to the filters they came from.
    void StoreHistories(const std::array<FirstOrderFilter*, Lanes>& filters) const
    {
        for (int lane = 0; lane < Lanes; ++lane)
        {
            filters[lane]->y1 = Simd::Lane<Lanes>(y1, lane);
            filters[lane]->x1 = Simd::Lane<Lanes>(x1, lane);
        }
    }

private:
    Value y1;
    Value x1;
    Value b0;
    Value b1;
    Value a1;
};
