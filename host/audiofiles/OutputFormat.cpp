/*
 * Maps an output path's extension to a libsndfile format word and checks that the installed
 * libsndfile can write it. A fixed table gives each extension its container type, the sample
 * formats it takes, a fallback, a lossy encoding and whether its header limits it to 4 GiB.
 * Lookups by extension also probe the library with sf_format_check, so a container the build
 * cannot write counts as an unknown extension. CheckOutputFormat validates the path and any
 * requested sample format up front. OutputFormatFor then picks the encoding, and FormatHolding,
 * once the frame count is known, turns WAV into RF64 or refuses a container that is too small;
 * FormatName, FormatClips and ContainerHoldsFloat read a chosen format word back.
 */
#include "host/audiofiles/OutputFormat.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "host/common/HostError.h"
#include "host/common/TextCase.h"

namespace {

// A header that counts the file's bytes in 32 bits.
constexpr uint64_t kThirtyTwoBitBytes = uint64_t{1} << 32;
// Room left for such a header and its chunks beside the audio.
constexpr uint64_t kHeaderAllowance = 4096;
// Named in FormatHolding's error as the way past the 4 GiB limit; these rows have
// thirtyTwoBitSizes false.
const char* const kLargeContainers = ".wav, .w64 or .caf";

// One row of kContainers; .aif and .aiff share a type, and ContainerOf returns the first row of a
// type.
struct Container
{
    const char* extension;
    const char* name;
    int format;
    // The sample formats it holds; none for a lossy container, which takes
    // its own encoding.
    std::vector<SampleFormat> samples;
    // Read only for rows with sample formats, when neither --format nor the input picks one the
    // container holds.
    SampleFormat fallback;
    // The libsndfile subtype of a lossy row, 0 for the others, so format | lossyEncoding is the
    // bare container type until an encoding is chosen.
    int lossyEncoding;
    // Whether its header counts the file's bytes in 32 bits, which limits it
    // to 4 GiB.
    bool thirtyTwoBitSizes;
    // The rates its encoder takes, where libsndfile does not check them
    // before it opens the file (null: it does).
    bool (*takesRate)(int rate) = nullptr;
};

// libvorbis sets no encoder up beyond this rate; libsndfile finds out only
// when it writes.
constexpr int kHighestVorbisRate = 200000;
// The MPEG-1, 2 and 2.5 rates; libsndfile finds out when it opens the file,
// leaking the encoder it made.
constexpr int kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

bool VorbisTakes(int rate)
{
    return rate <= kHighestVorbisRate;
}

// A linear search: 44100 passes, 96000 fails.
bool MpegTakes(int rate)
{
    return std::find(std::begin(kMpegRates), std::end(kMpegRates), rate) != std::end(kMpegRates);
}

// The order in which ParseSampleFormat tries the texts.
const std::vector<SampleFormat> kAllSamples = {SampleFormat::kInt16, SampleFormat::kInt24, SampleFormat::kInt32,
                                               SampleFormat::kFloat};

// Searched front to back against the lowercased extension, so extensions here are lowercase; rows
// that omit takesRate leave it null.
const Container kContainers[] = {
    // A WAV that outgrows 4 GiB is written as RF64 (FormatHolding).
    {".wav", "WAV", SF_FORMAT_WAV, kAllSamples, SampleFormat::kFloat, 0, false},
    {".aif", "AIFF", SF_FORMAT_AIFF, kAllSamples, SampleFormat::kFloat, 0, true},
    {".aiff", "AIFF", SF_FORMAT_AIFF, kAllSamples, SampleFormat::kFloat, 0, true},
    {".flac", "FLAC", SF_FORMAT_FLAC, {SampleFormat::kInt16, SampleFormat::kInt24}, SampleFormat::kInt24, 0, false},
    {".ogg", "Ogg Vorbis", SF_FORMAT_OGG, {}, SampleFormat::kFloat, SF_FORMAT_VORBIS, false, VorbisTakes},
    {".caf", "CAF", SF_FORMAT_CAF, kAllSamples, SampleFormat::kFloat, 0, false},
    {".w64", "Wave64", SF_FORMAT_W64, kAllSamples, SampleFormat::kFloat, 0, false},
    {".au", "AU", SF_FORMAT_AU, kAllSamples, SampleFormat::kFloat, 0, true},
    {".mp3", "MP3", SF_FORMAT_MPEG, {}, SampleFormat::kFloat, SF_FORMAT_MPEG_LAYER_III, false, MpegTakes},
};

int Encoding(SampleFormat sample)
{
    switch (sample)
    {
    case SampleFormat::kInt16:
        return SF_FORMAT_PCM_16;
    case SampleFormat::kInt24:
        return SF_FORMAT_PCM_24;
    case SampleFormat::kInt32:
        return SF_FORMAT_PCM_32;
    case SampleFormat::kFloat:
        break;
    }
    return SF_FORMAT_FLOAT;
}

// 8-bit sources count as 16-bit and 64-bit float as float; µ-law, A-law and lossy subtypes give
// nothing.
std::optional<SampleFormat> SampleFormatOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
        return SampleFormat::kInt16;
    case SF_FORMAT_PCM_24:
        return SampleFormat::kInt24;
    case SF_FORMAT_PCM_32:
        return SampleFormat::kInt32;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return SampleFormat::kFloat;
    default:
        return std::nullopt;
    }
}

// Only for the size estimate in FormatHolding; subtypes not listed, such as 8-bit, µ-law and
// A-law, count one byte.
int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 1;
    }
}

const char* SampleFormatText(SampleFormat sample)
{
    switch (sample)
    {
    case SampleFormat::kInt16:
        return "16";
    case SampleFormat::kInt24:
        return "24";
    case SampleFormat::kInt32:
        return "32";
    case SampleFormat::kFloat:
        break;
    }
    return "float";
}

// Asks libsndfile whether the combination is valid without opening a file; the zeroed SF_INFO
// leaves the other fields 0.
bool Writes(int format, int sampleRate, int channels)
{
    SF_INFO info{};
    info.format = format;
    info.samplerate = sampleRate;
    info.channels = channels;
    return sf_format_check(&info) != 0;
}

// Formats the installed libsndfile was built to write (MP3 needs LAME).
bool Available(const Container& container)
{
    // Probed at 48000 Hz stereo, so the answer rests on the library's build rather than on the
    // output's rate.
    const int encoding = container.samples.empty() ? container.lossyEncoding : Encoding(container.fallback);
    return Writes(container.format | encoding, 48000, 2);
}

// The input's own encoding where the container holds it: 8-bit (signed or
// unsigned, as the container has it), µ-law, A-law and 64-bit float beside
// the encodings --format names.
std::optional<int> KeptEncoding(const Container& container, int sourceFormat, int sampleRate, int channels)
{
    const int source = sourceFormat & SF_FORMAT_SUBMASK;
    // A µ-law WAV input gives the single candidate µ-law, kept when WAV | µ-law checks out at the
    // input's rate and channels.
    std::vector<int> candidates = {source};
    // Signed first: the containers that hold unsigned 8-bit samples hold no
    // signed ones, while AIFF takes unsigned ones only as AIFC.
    if (source == SF_FORMAT_PCM_S8 || source == SF_FORMAT_PCM_U8)
        candidates = {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8};
    else if (source != SF_FORMAT_ULAW && source != SF_FORMAT_ALAW && source != SF_FORMAT_DOUBLE)
        return std::nullopt;
    for (int encoding : candidates)
    {
        if (Writes(container.format | encoding, sampleRate, channels))
            return container.format | encoding;
    }
    // Also returned for 16, 24, 32-bit and float sources, which the caller matches against the
    // container's sample list.
    return std::nullopt;
}

// Null for a path with no extension, an unknown one, or a container the build cannot write.
const Container* ContainerFor(const std::string& path)
{
    const std::string extension = LowerCaseExtension(path);
    for (const Container& container : kContainers)
    {
        if (extension == container.extension && Available(container))
            return &container;
    }
    return nullptr;
}

// The container of a format word; RF64 is the WAV that outgrew 4 GiB.
const Container* ContainerOf(int format)
{
    // RF64 maps back to the WAV row, so FormatName and ContainerHoldsFloat treat it as WAV.
    const int type = format & SF_FORMAT_TYPEMASK;
    for (const Container& container : kContainers)
    {
        if (container.format == (type == SF_FORMAT_RF64 ? SF_FORMAT_WAV : type))
            return &container;
    }
    return nullptr;
}

} // namespace

// Exact, case-sensitive match: "Float" gives nothing.
std::optional<SampleFormat> ParseSampleFormat(const std::string& text)
{
    for (SampleFormat sample : kAllSamples)
    {
        if (text == SampleFormatText(sample))
            return sample;
    }
    return std::nullopt;
}

// Space-separated, in table order, holding only the containers this build writes.
std::string WritableExtensions()
{
    std::string list;
    for (const Container& container : kContainers)
    {
        if (!Available(container))
            continue;
        if (!list.empty())
            list += ' ';
        list += container.extension;
    }
    return list;
}

void CheckOutputFormat(const std::string& path, std::optional<SampleFormat> requested)
{
    const Container* container = ContainerFor(path);
    if (container == nullptr)
    {
        const std::string extension = LowerCaseExtension(path);
        throw UsageError((extension.empty() ? "'" + path + "' has no extension"
                                            : "no format for '" + extension + "' files is written here") +
                         "; the output's extension picks its format: " + WritableExtensions());
    }
    if (!requested)
        return;
    // Any request is refused for a lossy container, even float.
    if (container->samples.empty())
    {
        throw UsageError("--format does not apply to " + std::string(container->name) +
                         ", which is lossy and has no sample format");
    }
    // For example FLAC with --format 32 throws "FLAC holds --format 16 or 24, not 32".
    if (std::find(container->samples.begin(), container->samples.end(), *requested) == container->samples.end())
    {
        std::string accepted;
        for (SampleFormat sample : container->samples)
        {
            if (!accepted.empty())
                accepted += " or ";
            accepted += SampleFormatText(sample);
        }
        throw UsageError(std::string(container->name) + " holds --format " + accepted + ", not " +
                         SampleFormatText(*requested));
    }
}

int OutputFormatFor(const std::string& path, std::optional<SampleFormat> requested, int sourceFormat,
                    int sampleRate, int channels)
{
    // Throws first, so the dereference on the next line never meets a null container.
    CheckOutputFormat(path, requested);
    const Container& container = *ContainerFor(path);
    // Lossy rows keep this word: their container and their own encoding.
    int format = container.format | container.lossyEncoding;
    if (!container.samples.empty())
    {
        // Priority: the request, then the input's own 8-bit, µ-law, A-law or double encoding, then
        // the input's sample format if the container holds it, then the fallback. A 24-bit WAV
        // into .flac gives FLAC 24-bit; a float WAV into .flac falls back to 24-bit.
        SampleFormat sample = container.fallback;
        const std::optional<SampleFormat> source = SampleFormatOf(sourceFormat);
        if (requested)
            sample = *requested;
        else if (const std::optional<int> kept = KeptEncoding(container, sourceFormat, sampleRate, channels))
            return *kept;
        else if (source && std::find(container.samples.begin(), container.samples.end(), *source) !=
                               container.samples.end())
            sample = *source;
        format = container.format | Encoding(sample);
    }
    // takesRate catches rates libsndfile would reject only later, such as an .mp3 at 96000 Hz.
    if (!Writes(format, sampleRate, channels) || (container.takesRate != nullptr && !container.takesRate(sampleRate)))
    {
        throw HostError("cannot write '" + path + "': " + FormatName(format) + " does not hold " +
                        std::to_string(channels) + " channel" + (channels == 1 ? "" : "s") + " at " +
                        std::to_string(sampleRate) + " Hz");
    }
    return format;
}

int FormatHolding(const std::string& path, int format, int64_t frames, int channels)
{
    // Computed in 64 bits so large products do not wrap.
    const uint64_t audioBytes =
        static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * static_cast<uint64_t>(BytesPerSample(format));
    // The allowance keeps header and chunks under the limit: stereo 24-bit at 48000 Hz is 288000
    // bytes a second, so about 14913 seconds still fit.
    if (audioBytes + kHeaderAllowance < kThirtyTwoBitBytes)
        return format;
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV)
        return SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
    const Container* container = ContainerFor(path);
    // Containers without a 32-bit size field are returned unchanged whatever their size.
    if (container == nullptr || !container->thirtyTwoBitSizes)
        return format;
    char size[32];
    // Reported in GiB with two decimals.
    std::snprintf(size, sizeof size, "%.2f GiB", static_cast<double>(audioBytes) / (1 << 30));
    throw HostError("cannot write '" + path + "': " + FormatName(format) + " holds at most 4 GiB; this output would be " +
                    size + " (" + std::to_string(frames) + " frames of " + std::to_string(channels) + " channel" +
                    (channels == 1 ? "" : "s") + "); write " + kLargeContainers + " instead");
}

bool FormatClips(int format)
{
    const int encoding = format & SF_FORMAT_SUBMASK;
    const std::optional<SampleFormat> sample = SampleFormatOf(format);
    // Integer PCM, 8-bit and companded subtypes clip; float, double and lossy subtypes give false.
    return encoding == SF_FORMAT_ULAW || encoding == SF_FORMAT_ALAW || (sample && *sample != SampleFormat::kFloat);
}

bool ContainerHoldsFloat(int format)
{
    const Container* container = ContainerOf(format);
    // False also for a format with no row and for lossy rows, whose sample lists are empty.
    return container != nullptr &&
           std::find(container->samples.begin(), container->samples.end(), SampleFormat::kFloat) !=
               container->samples.end();
}

std::string FormatName(int format)
{
    const Container* entry = ContainerOf(format);
    // For example RF64 with 24-bit PCM gives "24-bit RF64"; Ogg with Vorbis falls to the default
    // and gives "Ogg Vorbis".
    const std::string container = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 ? "RF64"
                                  : entry != nullptr                              ? entry->name
                                                                                  : "audio";
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return "8-bit " + container;
    case SF_FORMAT_ULAW:
        return "µ-law " + container;
    case SF_FORMAT_ALAW:
        return "A-law " + container;
    case SF_FORMAT_DOUBLE:
        return "64-bit float " + container;
    case SF_FORMAT_PCM_16:
        return "16-bit " + container;
    case SF_FORMAT_PCM_24:
        return "24-bit " + container;
    case SF_FORMAT_PCM_32:
        return "32-bit " + container;
    case SF_FORMAT_FLOAT:
        return "float " + container;
    default:
        return container;
    }
}
