#pragma once

#include <ebur128.h>

#include <algorithm>

// libebur128 doing exactly the measuring the limiter asks of it: one stereo
// frame per add call, then the previous true peak of each channel. Returns
// the largest peak read, so the calls cannot be optimised away.
inline double MeasureTruePeakAsLimiterDoes(ebur128_state* meter, const double* left, const double* right, int frames)
{
    double peak = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double frame[2] = {left[i], right[i]};
        ebur128_add_frames_double(meter, frame, 1);
        for (unsigned c = 0; c < 2; ++c)
        {
            double channelPeak = 0.0;
            ebur128_prev_true_peak(meter, c, &channelPeak);
            peak = std::max(peak, channelPeak);
        }
    }
    return peak;
}
