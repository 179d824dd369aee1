#pragma once

#include <algorithm>
#include <cmath>

// Normalised design frequency for the filter stages, all of them bilinear
// designs prewarped to their frequency x = hz / rate with K = tan(pi x). K
// grows without bound towards half the rate: poles crowd z = -1 and the
// stage rings there for seconds. The chain's treble stages reach that far
// at low rates (the 12 kHz tape stages at a 22050 Hz host and below, the
// treble stages and the saturator's 4500 Hz shelves at 8000 or 9000 Hz, a
// peak band set high at an 8000 Hz host).
//
// Up to kHighestExactStageFrequency a stage is designed as asked. Above it K
// goes on from its value there with the slope of the plain bilinear
// transform, pi, so a stage at or beyond half the rate treats what lies
// below as its analogue prototype does (a low-pass or shelf passes it, a
// peak leaves low frequencies alone) with poles well inside the circle.
// K keeps growing up to kHighestMappedStageFrequency, where it stops.
inline constexpr double kHighestExactStageFrequency = 0.4;
inline constexpr double kHighestMappedStageFrequency = 2.0;

inline double DesignFrequency(double normalised)
{
    if (normalised <= kHighestExactStageFrequency)
        return normalised;
    constexpr double pi = 3.141592653589793;
    const double beyond = std::min(normalised, kHighestMappedStageFrequency) - kHighestExactStageFrequency;
    return std::atan(std::tan(pi * kHighestExactStageFrequency) + pi * beyond) / pi;
}

inline double StageFrequency(double hz, double rate)
{
    return DesignFrequency(hz / std::max(rate, 1.0));
}
