#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest absolute sample value seen on each channel.
class PeakMeter
{
public:
    explicit PeakMeter(int channels) : peaks(static_cast<size_t>(channels), 0.0) {}

    void Feed(const double* const* channels, int64_t frames);
    const std::vector<double>& Peaks() const { return peaks; }

private:
    std::vector<double> peaks;
};
