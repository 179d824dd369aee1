#include "host/PeakMeter.h"

#include <algorithm>
#include <cmath>

// Raises each channel's running peak over the first frames samples; channels must hold one array
// per meter channel, each with at least frames values.
void PeakMeter::Feed(const double* const* channels, int64_t frames)
{
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        double peak = peaks[channel];
        for (int64_t frame = 0; frame < frames; ++frame)
            peak = std::max(peak, std::fabs(channels[channel][frame]));
        peaks[channel] = peak;
    }
}
