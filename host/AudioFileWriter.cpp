/*
 * Picks an output format from a path's extension and writes arrays of 64-bit samples, one per
 * channel, through libsndfile. FormatFor keeps the source's sample encoding where libsndfile
 * accepts it in the named container at that rate and channel count; otherwise it uses the table's
 * fallback. The constructor checks the chosen format the same way before creating the file. Write
 * interleaves up to 4096 frames per libsndfile call.
 */
#include "host/AudioFileWriter.h"

#include <algorithm>
#include <cctype>

#include "host/HostError.h"

namespace {

constexpr int64_t kChunkFrames = 4096;

struct ContainerByExtension
{
    const char* extension;
    int container;
    int fallbackEncoding;
};

// Extensions are written lower case with their dot, matching what LowerCaseExtension returns. The
// fallbacks are float, except 24-bit PCM for FLAC and Vorbis for Ogg.
const ContainerByExtension kContainers[] = {
    {".wav", SF_FORMAT_WAV, SF_FORMAT_FLOAT},   {".aif", SF_FORMAT_AIFF, SF_FORMAT_FLOAT},
    {".aiff", SF_FORMAT_AIFF, SF_FORMAT_FLOAT}, {".flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
    {".ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},  {".caf", SF_FORMAT_CAF, SF_FORMAT_FLOAT},
    {".w64", SF_FORMAT_W64, SF_FORMAT_FLOAT},   {".au", SF_FORMAT_AU, SF_FORMAT_FLOAT},
};

std::string LowerCaseExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // Only a dot after the last '/' counts: "/takes.v2/mix" has none, while "Mix.WAV" gives
    // ".wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool FormatWorks(int format, int sampleRate, int channels)
{
    SF_INFO info{};
    info.format = format;
    info.samplerate = sampleRate;
    info.channels = channels;
    // sf_format_check returns nonzero when libsndfile accepts the combination.
    return sf_format_check(&info) != 0;
}

} // namespace

int AudioFileWriter::FormatFor(const std::string& path, int sourceFormat, int sampleRate, int channels)
{
    const std::string extension = LowerCaseExtension(path);
    for (const ContainerByExtension& entry : kContainers)
    {
        if (extension != entry.extension)
            continue;
        // Example: a 16-bit PCM source to ".flac" keeps FLAC with PCM_16. A float source fails the
        // check there and falls back to FLAC with PCM_24.
        const int keepEncoding = entry.container | (sourceFormat & SF_FORMAT_SUBMASK);
        if (FormatWorks(keepEncoding, sampleRate, channels))
            return keepEncoding;
        return entry.container | entry.fallbackEncoding;
    }
    // With no known extension the source format is returned unchanged; the constructor's check
    // then decides whether it can be written.
    return sourceFormat;
}

AudioFileWriter::AudioFileWriter(const std::string& path, int sampleRate, int channels, int format)
    : path(path), channelCount(channels)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    // Checked before sf_open so that an unusable combination gets a message naming the channels
    // and rate.
    if (!FormatWorks(format, sampleRate, channels))
    {
        throw HostError("cannot write audio file '" + path + "': format not supported for " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz");
    }
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        throw HostError("cannot write audio file '" + path + "': " + sf_strerror(nullptr));
    }
    // Floating-point input beyond full scale is clipped in integer formats
    // instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    interleaved.resize(static_cast<size_t>(kChunkFrames * channels));
}

AudioFileWriter::~AudioFileWriter()
{
    // `file` is never null here: the constructor throws before finishing when sf_open fails, and
    // then no destructor runs.
    sf_close(file);
}

void AudioFileWriter::Write(const double* const* channels, int64_t frames)
{
    for (int64_t done = 0; done < frames;)
    {
        const int64_t count = std::min(kChunkFrames, frames - done);
        for (int64_t frame = 0; frame < count; ++frame)
        {
            for (int channel = 0; channel < channelCount; ++channel)
            {
                interleaved[static_cast<size_t>(frame * channelCount + channel)] =
                    channels[channel][done + frame];
            }
        }
        // A short write throws; chunks written before it stay in the file.
        if (sf_writef_double(file, interleaved.data(), count) != count)
        {
            throw HostError("cannot write audio file '" + path + "': " + sf_strerror(file));
        }
        done += count;
    }
}
