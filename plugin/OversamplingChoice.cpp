#include "plugin/OversamplingChoice.h"

#include <cmath>

#include "dsp/dynamics/Limiter.h"

namespace {

std::optional<OversamplingFactor> ChosenFactor(double choice, double hostRate)
{
    if (choice == 0.0)
        return kFactorNone;
    if (choice == 1.0)
        return kFactor2x;
    if (choice == 2.0)
        return kFactor4x;
    if (choice == kOversamplingAuto)
    {
        const double ratio = std::floor(kAutoOversamplingRate / hostRate);
        if (ratio >= 4.0)
            return kFactor4x;
        if (ratio >= 2.0)
            return kFactor2x;
        return kFactorNone;
    }
    return std::nullopt;
}

} // namespace

std::optional<OversamplingFactor> ResolveOversampling(double choice, double hostRate)
{
    std::optional<OversamplingFactor> factor = ChosenFactor(choice, hostRate);
    // The limiter measures true peaks up to the highest rate its library
    // takes, and would pass blocks untouched above it: a factor whose rate
    // lies above steps down.
    while (factor && *factor != kFactorNone && hostRate * (1 << *factor) > Limiter::kHighestRate)
        factor = static_cast<OversamplingFactor>(*factor - 1);
    return factor;
}
