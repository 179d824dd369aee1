#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one render did, for the line the host prints at the end.
struct RenderSummary
{
    int64_t outputFrames = 0;
    int sampleRate = 0;
    int channels = 0;
    uint32_t latency = 0;
    double wallSeconds = 0.0;
    std::vector<double> inputPeaks;
    std::vector<double> outputPeaks;
};

// One line: duration, channels and rate, latency, peaks in and out in dBFS,
// and the real-time factor (audio seconds per second of wall time).
std::string FormatRenderSummary(const RenderSummary& summary);
