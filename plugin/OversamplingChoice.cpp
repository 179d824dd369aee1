#include "plugin/OversamplingChoice.h"

#include <cmath>

std::optional<OversamplingFactor> ResolveOversampling(double choice, double hostRate)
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
