#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The sample formats the user can ask for with --format.
enum class SampleFormat
{
    kInt16,
    kInt24,
    kInt32,
    kFloat
};

// "16", "24", "32" or "float"; nothing for any other text.
std::optional<SampleFormat> ParseSampleFormat(const std::string& text);

// Checks, before any work, that the output's extension names a format this
// libsndfile writes and that the requested sample format fits it. Throws
// UsageError saying what would be accepted.
void CheckOutputFormat(const std::string& path, std::optional<SampleFormat> requested);

// libsndfile's format word for the output: the container its extension
// names with the requested sample format; without a request, the sample
// format of `sourceFormat` where the container holds it, else the
// container's own default. Throws HostError when the container cannot hold
// that many channels at that rate.
int OutputFormatFor(const std::string& path, std::optional<SampleFormat> requested, int sourceFormat,
                    int sampleRate, int channels);

// The format that holds `frames` frames of `channels` channels for the
// output `path` in `format`: the same, or RF64 for a WAV whose size outgrows
// the 32 bits its header counts it in. Throws HostError, before any work,
// when the container cannot hold that much (AIFF and AU), naming the
// extensions that do.
int FormatHolding(const std::string& path, int format, int64_t frames, int channels);

// Whether samples at or beyond full scale are clipped in this format: true
// for integer formats, false for floating point and lossy ones.
bool FormatClips(int format);

// Whether the format's container also holds float samples (FLAC does not).
bool ContainerHoldsFloat(int format);

// How the format is called in messages: "16-bit WAV", "float FLAC", "Ogg Vorbis".
std::string FormatName(int format);

// The extensions of the formats written here, for help and messages.
std::string WritableExtensions();
