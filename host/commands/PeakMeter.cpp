/*
 * Updates each channel's peak and the counts of non-finite samples, channel by channel. framesFed
 * advances once per call, after all channels are scanned.
 */
#include "host/commands/PeakMeter.h"

#include <cmath>

void PeakMeter::Feed(const double* const* channels, int64_t frames)
{
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        double peak = peaks[channel];
        for (int64_t frame = 0; frame < frames; ++frame)
        {
            const double magnitude = std::fabs(channels[channel][frame]);
            if (magnitude > peak || std::isnan(magnitude))
                peak = std::isnan(peak) ? peak : magnitude;
            if (std::isfinite(magnitude))
                continue;
            ++(std::isnan(magnitude) ? nanSamples : infiniteSamples);
            // The smaller frame is kept because a later channel can hold an earlier bad frame.
            if (firstNonFiniteFrame < 0 || framesFed + frame < firstNonFiniteFrame)
                firstNonFiniteFrame = framesFed + frame;
        }
        peaks[channel] = peak;
    }
    framesFed += frames;
}
