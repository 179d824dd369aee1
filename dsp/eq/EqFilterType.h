#pragma once

#include <cstdint>

// The EQ band's filter types. The plug-in uses the three RBJ shelving types;
// the others are kept so a band can be any of them.
enum EqFilterType : std::int32_t
{
    kEqRbjLowPass = 0,
    kEqButterLowPass1 = 1,
    kEqButterLowPass2 = 2,
    kEqButterLowPass3 = 3,
    kEqButterLowPass4 = 4,
    kEqRbjHighPass = 5,
    kEqButterHighPass1 = 6,
    kEqButterHighPass2 = 7,
    kEqButterHighPass3 = 8,
    kEqButterHighPass4 = 9,
    kEqRbjBandShelf = 10,
    kEqRbjLowShelf = 11,
    kEqButterLowShelf2 = 12,
    kEqRbjHighShelf = 13,
    kEqButterHighShelf2 = 14,
    kEqRbjBandPass = 15,   // constant 0 dB peak gain
    kEqRbjBandStop = 16,
    kEqButterLowPass8 = 17,
    kEqButterHighPass8 = 18,
    kEqRbjAllPass = 19,
};

constexpr int kNumEqFilterTypes = 20;
