#include "plugin/ShelfGainMapping.h"

#include <cmath>

HighShelfSettings MapHighShelfGain(double g)
{
    if (g >= 0.0)
    {
        if (g < 3.0)
            return {1100, g, std::nullopt, 0.0, 0.0};
        return {1100, 3.0, std::nullopt, 0.0, -g};
    }
    // Computed in this order so stored sessions keep their exact values.
    return {480, g * -5.0 / -15.0, 4000, g * -10.0 / -15.0, 0.0};
}

int LowShelfFrequencyHz(double g)
{
    return static_cast<int>(std::fabs(g / 15.0) * 90.0 + 160.0);
}
