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
// Up to kHighestExactStageFrequency a stage is designed as asked. Beyond,
// its own frequency is out of the transform's reach, and it is prewarped at
// kHighestExactStageFrequency instead (K = tan(pi x0) x / x0): it then
// matches its analogue prototype there and stays close to it below, so a
// low-pass or shelf passes what lies below as its prototype does, a peak
// leaves low frequencies alone, and its poles stay well inside the circle.
// K stops growing at kHighestMappedStageFrequency, the highest stage the
// chain has (12 kHz at 8000 Hz), so the tightest pole keeps its distance.
inline constexpr double kHighestExactStageFrequency = 0.4;
inline constexpr double kHighestMappedStageFrequency = 1.5;

inline double DesignFrequency(double normalised)
{
    if (normalised <= kHighestExactStageFrequency)
        return normalised;
    constexpr double pi = 3.141592653589793;
    const double prewarp = std::tan(pi * kHighestExactStageFrequency) / kHighestExactStageFrequency;
    return std::atan(prewarp * std::min(normalised, kHighestMappedStageFrequency)) / pi;
}

inline double StageFrequency(double hz, double rate)
{
    return DesignFrequency(hz / std::max(rate, 1.0));
}
