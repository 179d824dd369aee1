/*
 * Builds the line the host prints after a render. The length in seconds comes from the frames and
 * the rate, and each channel's peak is given in dBFS. The last part is the ratio of audio time to
 * wall time.
 */
#include "host/RenderSummary.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string PeaksInDb(const std::vector<double>& peaks)
{
    std::string text;
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        if (channel > 0)
            text += "/";
        // 20*log10 of the linear peak: 0.5 gives -6.0 and 1.0 gives 0.0; a zero peak has no
        // logarithm and is shown as -inf.
        text += peaks[channel] > 0.0 ? Format("%.1f", 20.0 * std::log10(peaks[channel])) : "-inf";
    }
    return text + " dBFS";
}

} // namespace

std::string FormatRenderSummary(const RenderSummary& s)
{
    // A zero rate gives 0 s instead of a division by zero; 96000 frames at 48000 Hz give 2.00 s.
    const double seconds = s.sampleRate > 0 ? static_cast<double>(s.outputFrames) / s.sampleRate : 0.0;
    std::string line = "rendered " + Format("%.2f", seconds) + " s (" + std::to_string(s.channels) + " ch, " +
                       std::to_string(s.sampleRate) + " Hz, latency " + std::to_string(s.latency) +
                       " samples compensated); peak in " + PeaksInDb(s.inputPeaks) + ", out " +
                       PeaksInDb(s.outputPeaks) + "; ";
    // A render too fast for the clock to measure gives no ratio.
    if (s.wallSeconds > 0.0)
    {
        line += Format("%.1fx real time", seconds / s.wallSeconds);
    }
    else
    {
        line += "real time factor not measurable";
    }
    return line;
}
