/*
 * Opens an input audio file for the host and reads it as one array of 64-bit samples per channel.
 * The constructor rejects missing paths and folders. It then tries libsndfile, unless the MP3
 * reader recognises the path, and falls back to the MP3 reader when libsndfile was skipped or
 * found MPEG audio. Either way, `info` ends up holding the channels, rate, frame count and format.
 * The libsndfile path also refuses headers that announce no audio or more audio than the file
 * holds, and Ogg files that are damaged, cut off or chained. Read and ReadLibsndfile share one
 * interleaving buffer and the running `position`.
 */
#include "host/AudioFileReader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/HostError.h"
#include "host/InputHeaderChecks.h"
#include "host/OggPages.h"
#include "host/TextCase.h"

namespace {
// Frames per libsndfile call: bounds the interleaving buffer.
constexpr int64_t kChunkFrames = 4096;

// libsndfile's own text, without its category prefix and final stop.
std::string LibraryText(const char* text)
{
    // A null text from libsndfile becomes empty rather than undefined behaviour in the string
    // constructor.
    std::string result = text == nullptr ? "" : text;
    // The prefixes are tried in this order on the same string, so "Error : Bad header." loses
    // "Error : " here and its stop below, giving "Bad header".
    for (const char* prefix : {"System error : ", "Error : "})
    {
        if (result.rfind(prefix, 0) == 0)
            result.erase(0, std::char_traits<char>::length(prefix));
    }
    // Trailing stops and spaces go together, so "x. " ends as "x".
    while (!result.empty() && (result.back() == '.' || result.back() == ' '))
        result.pop_back();
    return result;
}

std::string OpenFailure(int error, const std::string& detail)
{
    switch (error)
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "it is not in any audio format libsndfile reads";
    case SF_ERR_SYSTEM:
        // A system error's text follows "': " in the message, hence its first letter is lowered.
        return LowerCaseFirst(detail);
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "its sample encoding is one libsndfile cannot read (libsndfile says: " + detail + ")";
    default:
        // The other codes are libsndfile's findings about a damaged header.
        return "it is damaged or in a form libsndfile cannot read (libsndfile says: " + detail + ")";
    }
}

std::string Seconds(int64_t frames, int sampleRate)
{
    char text[32];
    // For example, 96000 frames at 48000 Hz give "2.00 s".
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / sampleRate);
    return text;
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path(path)
{
    std::error_code error;
    // The error_code overloads keep a filesystem failure from throwing; exists then yields false
    // and is reported as a missing file.
    if (!std::filesystem::exists(path, error))
        throw HostError("cannot read audio file '" + path + "': there is no such file");
    if (std::filesystem::is_directory(path, error))
        throw HostError("cannot read audio file '" + path + "': it is a folder");
    if (!Mp3FileReader::Recognises(path))
        OpenLibsndfile();
    // OpenLibsndfile leaves `file` null when it found MPEG audio, so the MP3 reader opens the file
    // then as well as when it recognised the path itself.
    if (file == nullptr)
        OpenMp3();
    // One chunk's worth of interleaved samples, used by both read paths: stereo gives 8192
    // doubles.
    interleaved.resize(static_cast<size_t>(kChunkFrames * info.channels));
}

AudioFileReader::~AudioFileReader()
{
    // `file` is null when the MP3 reader is in use; that reader frees itself through its
    // unique_ptr.
    if (file != nullptr)
        sf_close(file);
}

void AudioFileReader::OpenLibsndfile()
{
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // With a null handle, sf_error and sf_strerror report the failure of the last sf_open.
        throw HostError("cannot read audio file '" + path +
                        "': " + OpenFailure(sf_error(nullptr), LibraryText(sf_strerror(nullptr))));
    }
    // libsndfile finds MPEG audio behind other leading bytes too; its length
    // for it may be an estimate.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
    {
        sf_close(file);
        file = nullptr;
        return;
    }
    // A zero frame count gives "announces no audio"; otherwise the suffix names the missing
    // channels or rate.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames == 0)
    {
        // The handle is closed before each throw because a constructor that throws never runs the
        // destructor.
        sf_close(file);
        throw HostError("cannot read audio file '" + path + "': its header announces no audio" +
                        (info.frames == 0 ? "" : " channels or no sample rate"));
    }
    const std::string fault = HeaderFault();
    if (!fault.empty())
    {
        sf_close(file);
        throw HostError("audio file '" + path + "' " + fault);
    }
}

// What, beyond what libsndfile refuses itself, makes the file a cut or a
// stream libsndfile would read only in part; empty when nothing does.
std::string AudioFileReader::HeaderFault() const
{
    const std::string cut = "; it was probably not completely written or copied";
    const std::string log = LibsndfileLog(file);
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (HeaderAnnouncesMore(log) || (container == SF_FORMAT_CAF && CafDataAnnouncesMore(log, info.frames)))
    {
        return "is cut short: its header announces more audio than the file holds (only " +
               Seconds(info.frames, info.samplerate) + " of audio are there)" + cut;
    }
    if (container != SF_FORMAT_OGG)
        return {};
    const OggPages pages = WalkOggPages(path);
    if (pages.damagedAt)
        return "is damaged: its Ogg pages break off at byte " + std::to_string(*pages.damagedAt);
    // A length of SF_COUNT_MAX means libsndfile found no length for the stream, and that is taken
    // as the missing last page.
    if (pages.cutShort || info.frames == SF_COUNT_MAX)
        return "is cut short: its last Ogg page, which gives the stream's length, is missing" + cut;
    if (pages.streams > 1)
    {
        return "is a chained Ogg file, " + std::to_string(pages.streams) +
               " streams one after another, of which only the first would be read; render each stream on its own";
    }
    return {};
}

void AudioFileReader::OpenMp3()
{
    mp3 = std::make_unique<Mp3FileReader>(path);
    info.channels = mp3->Channels();
    info.samplerate = mp3->SampleRate();
    info.frames = mp3->Frames();
    info.format = mp3->Format();
}

int64_t AudioFileReader::Read(double* const* channels, int64_t frames)
{
    const int count = info.channels;
    int64_t done = 0;
    // Stops at the first chunk that comes back short, so the result is below `frames` only at the
    // end of the audio; each `channels` entry needs room for `frames` samples.
    while (done < frames)
    {
        const int64_t wanted = std::min(kChunkFrames, frames - done);
        const int64_t got = mp3 != nullptr ? mp3->Read(interleaved.data(), wanted) : ReadLibsndfile(wanted);
        for (int64_t frame = 0; frame < got; ++frame)
        {
            for (int channel = 0; channel < count; ++channel)
            {
                // Sample `channel` of frame `frame` sits at frame × count + channel: frame 3,
                // channel 1 of stereo is index 7.
                channels[channel][done + frame] = interleaved[static_cast<size_t>(frame * count + channel)];
            }
        }
        done += got;
        position += got;
        if (got < wanted)
            break;
    }
    return done;
}

// The formats left to libsndfile give their exact length: audio that ends
// before it is cut short.
int64_t AudioFileReader::ReadLibsndfile(int64_t frames)
{
    const sf_count_t got = sf_readf_double(file, interleaved.data(), frames);
    const bool failed = got < 0 || sf_error(file) != SF_ERR_NO_ERROR;
    // A short read is an error only when the header gave a length that was not reached. Example:
    // header 10000, position 8192, asking 4096 and getting 1000 gives 9192 < 10000, so it throws;
    // getting 1808 reaches 10000 and does not.
    const bool endsEarly = got < frames && info.frames != SF_COUNT_MAX && position + got < info.frames;
    if (failed || endsEarly)
    {
        // `got` is negative on failure, so it is clamped to 0 before being added to the frames
        // already delivered.
        throw HostError("audio file '" + path + "' is cut short or damaged: its audio breaks off after " +
                        Seconds(position + std::max<sf_count_t>(got, 0), info.samplerate) + " of the " +
                        Seconds(info.frames, info.samplerate) + " its header announces" +
                        (failed ? " (libsndfile says: " + LibraryText(sf_strerror(file)) + ")" : ""));
    }
    return got;
}
