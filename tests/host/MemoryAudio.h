/*
 * Holds audio in memory as one vector per channel. MemoryAudioSource serves its samples in blocks
 * from a read position that each Read advances. MemoryAudioSink appends every written block so
 * that a test can inspect Samples() afterwards.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "host/audiofiles/AudioStream.h"

// Audio held in memory, one vector per channel, for feeding and catching a
// render in tests.
class MemoryAudioSource : public AudioSource
{
public:
    explicit MemoryAudioSource(std::vector<std::vector<double>> samples) : samples(std::move(samples)) {}

    int Channels() const override { return static_cast<int>(samples.size()); }
    int64_t Read(double* const* channels, int64_t frames) override
    {
        // Channel 0's length sets the end for all channels; with 10 frames held and position 8, a
        // request for 5 copies 2, and later reads return 0.
        const int64_t count = std::min<int64_t>(frames, static_cast<int64_t>(samples[0].size()) - position);
        for (size_t channel = 0; channel < samples.size(); ++channel)
        {
            std::copy_n(samples[channel].begin() + position, count, channels[channel]);
        }
        position += count;
        return count;
    }

private:
    std::vector<std::vector<double>> samples;
    int64_t position = 0;
};

class MemoryAudioSink : public AudioSink
{
public:
    explicit MemoryAudioSink(int channels) : samples(static_cast<size_t>(channels)) {}

    void Write(const double* const* channels, int64_t frames) override
    {
        for (size_t channel = 0; channel < samples.size(); ++channel)
        {
            // Reads one pointer for each channel the sink was built with, each pointing to at
            // least frames samples.
            samples[channel].insert(samples[channel].end(), channels[channel], channels[channel] + frames);
        }
    }
    const std::vector<std::vector<double>>& Samples() const { return samples; }

private:
    std::vector<std::vector<double>> samples;
};
