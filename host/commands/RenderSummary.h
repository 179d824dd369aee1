#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one render did, for the lines the host prints at the end.
struct RenderSummary
{
    int64_t outputFrames = 0;
    int sampleRate = 0;
    int channels = 0;
    uint32_t latency = 0;
    double wallSeconds = 0.0;
    std::vector<double> inputPeaks;
    std::vector<double> outputPeaks;
    // Output samples at or beyond full scale in a format that clips them.
    int64_t clippedSamples = 0;
    std::string outputFormat; // as FormatName() calls it
    bool outputHoldsFloat = true; // --format float would keep what clipped
    int64_t outputNanSamples = 0;
    int64_t outputInfiniteSamples = 0;
    int64_t firstNonFiniteFrame = -1;
    int64_t inputNonFiniteSamples = 0;
};

// One line: duration, channels and rate, latency, peaks in and out in dBFS
// (with the clipped samples), and the real-time factor (audio seconds per
// second of wall time).
std::string FormatRenderSummary(const RenderSummary& summary);

// The warning for clipped samples, naming what avoids them; empty when
// nothing clipped.
std::string ClippingWarning(const RenderSummary& summary);

// Whether the output holds NaN or infinite samples, and the sentence that
// says how many and from where.
bool HasNonFiniteOutput(const RenderSummary& summary);
std::string NonFiniteOutputText(const RenderSummary& summary);
