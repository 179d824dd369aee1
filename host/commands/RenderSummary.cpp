/*
 * Turns a `RenderSummary` into the texts the host prints: the summary line, the clipping warning
 * and the sentence about NaN or infinite output. The private helpers format numbers with
 * `snprintf`, turn linear peaks into dBFS, and attach "sample" or "samples" to a count.
 */
#include "host/commands/RenderSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Format(const char* pattern, double value)
{
    // Output longer than 63 characters is cut by `snprintf`; the patterns used here stay far
    // shorter.
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string PeakInDb(double peak)
{
    if (std::isnan(peak))
        return "NaN";
    if (std::isinf(peak))
        return "inf";
    // For example, peak 0.5 gives 20 * log10(0.5) = -6.0, and peak 0 gives "-inf" instead of a log
    // of zero.
    return peak > 0.0 ? Format("%.1f", 20.0 * std::log10(peak)) : "-inf";
}

std::string PeaksInDb(const std::vector<double>& peaks)
{
    std::string text;
    // Channels are joined with '/', as in "-6.0/-3.5 dBFS"; an empty vector yields just " dBFS".
    for (size_t channel = 0; channel < peaks.size(); ++channel)
    {
        if (channel > 0)
            text += '/';
        text += PeakInDb(peaks[channel]);
    }
    return text + " dBFS";
}

std::string Count(int64_t count, const char* what)
{
    // Count(1, "clipped") gives "1 clipped sample", and Count(3, "NaN") gives "3 NaN samples".
    return std::to_string(count) + " " + what + (count == 1 ? " sample" : " samples");
}

} // namespace

std::string FormatRenderSummary(const RenderSummary& s)
{
    // For example, 96000 frames at 48000 Hz is 2.00 s; a zero rate gives 0 instead of dividing by
    // zero.
    const double seconds = s.sampleRate > 0 ? static_cast<double>(s.outputFrames) / s.sampleRate : 0.0;
    std::string line = "rendered " + Format("%.2f", seconds) + " s (" + std::to_string(s.channels) + " ch, " +
                       std::to_string(s.sampleRate) + " Hz, latency " + std::to_string(s.latency) +
                       " samples compensated); peak in " + PeaksInDb(s.inputPeaks) + ", out " +
                       PeaksInDb(s.outputPeaks);
    if (s.clippedSamples > 0)
        line += " (" + Count(s.clippedSamples, "clipped") + ")";
    if (HasNonFiniteOutput(s))
        line += " (" + Count(s.outputNanSamples, "NaN") + ", " + Count(s.outputInfiniteSamples, "infinite") + ")";
    line += "; ";
    // The factor is audio seconds per wall second: 10 s rendered in 0.5 s prints "20.0x real
    // time". A zero wall time cannot be divided by.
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

std::string ClippingWarning(const RenderSummary& s)
{
    if (s.clippedSamples == 0)
        return {};
    const double loudest = *std::max_element(s.outputPeaks.begin(), s.outputPeaks.end());
    // The smallest step of 0.1 dB that brings the loudest sample below full scale.
    const double lowerBy = std::floor(20.0 * std::log10(loudest) * 10.0 + 1.0) / 10.0;
    return "warning: " + Count(s.clippedSamples, "output") + " reached full scale and " +
           (s.clippedSamples == 1 ? "was" : "were") + " clipped in the " + s.outputFormat + "; " +
           (s.outputHoldsFloat ? "--format float keeps them" : "float output (.wav with --format float) keeps them") +
           ", or lower the output by " + Format("%.1f", lowerBy) +
           " dB or more with --set \"Output Gain=<dB>\"";
}

bool HasNonFiniteOutput(const RenderSummary& s)
{
    return s.outputNanSamples > 0 || s.outputInfiniteSamples > 0;
}

std::string NonFiniteOutputText(const RenderSummary& s)
{
    std::string text = "the output holds " + Count(s.outputNanSamples, "NaN") + " and " +
                       Count(s.outputInfiniteSamples, "infinite") + ", the first at " +
                       Format("%.3f", static_cast<double>(s.firstNonFiniteFrame) / std::max(s.sampleRate, 1)) +
                       " s";
    if (s.inputNonFiniteSamples > 0)
        text += "; the input itself holds " + Count(s.inputNonFiniteSamples, "NaN or infinite");
    return text;
}
