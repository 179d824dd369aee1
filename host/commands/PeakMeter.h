#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest absolute sample value seen on each channel, and the samples
// that are no number at all. An infinite sample makes a channel's peak
// infinite and a NaN makes it NaN, so a broken signal never passes for a
// quiet one.
class PeakMeter
{
public:
    explicit PeakMeter(int channels) : peaks(static_cast<size_t>(channels), 0.0) {}

    void Feed(const double* const* channels, int64_t frames);

    const std::vector<double>& Peaks() const { return peaks; }
    int64_t NanSamples() const { return nanSamples; }
    int64_t InfiniteSamples() const { return infiniteSamples; }
    // The frame of the first NaN or infinite sample, counted from the first
    // frame fed; -1 while there is none.
    int64_t FirstNonFiniteFrame() const { return firstNonFiniteFrame; }

private:
    std::vector<double> peaks;
    int64_t framesFed = 0;
    int64_t nanSamples = 0;
    int64_t infiniteSamples = 0;
    int64_t firstNonFiniteFrame = -1;
};
