/*
 * Opens an audio file for reading as 64-bit samples. A missing path, a folder, a pipe, a socket or
 * a character device is refused first with HostError. Files that Mp3FileReader recognises, and any
 * that libsndfile reports as MPEG, go to Mp3FileReader. The rest stay with libsndfile once their
 * header has been checked against what the file holds. Read pulls chunks of at most kChunkFrames
 * into the interleaved buffer and spreads them over the caller's channel arrays, keeping position
 * so ReadLibsndfile can tell when audio breaks off before its announced length.
 */
#include "host/audiofiles/AudioFileReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/audiofiles/DurationText.h"
#include "host/common/HostError.h"
#include "host/audiofiles/InputHeaderChecks.h"
#include "host/common/TextCase.h"

namespace {
// Frames per libsndfile call: bounds the interleaving buffer.
constexpr int64_t kChunkFrames = 4096;

// libsndfile's own text, without its category prefix and final stop.
std::string LibraryText(const char* text)
{
    // A null text gives an empty one. Each prefix is removed only at the very start, and all
    // trailing stops and spaces go: "Error : bad header. " becomes "bad header".
    std::string result = text == nullptr ? "" : text;
    for (const char* prefix : {"System error : ", "Error : "})
    {
        if (result.rfind(prefix, 0) == 0)
            result.erase(0, std::char_traits<char>::length(prefix));
    }
    while (!result.empty() && (result.back() == '.' || result.back() == ' '))
        result.pop_back();
    return result;
}

std::string OpenFailure(int error, const std::string& detail)
{
    // A system error already carries the system's wording, so it stands alone with its first
    // letter lowered. Every other code is framed in the host's words, with libsndfile's detail in
    // brackets.
    switch (error)
    {
    case SF_ERR_UNRECOGNISED_FORMAT:
        return "it is not in any audio format libsndfile reads";
    case SF_ERR_SYSTEM:
        return LowerCaseFirst(detail);
    case SF_ERR_UNSUPPORTED_ENCODING:
        return "its sample encoding is one libsndfile cannot read (libsndfile says: " + detail + ")";
    default:
        // The other codes are libsndfile's findings about a damaged header.
        return "it is damaged or in a form libsndfile cannot read (libsndfile says: " + detail + ")";
    }
}

} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path(path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw HostError("cannot read audio file '" + path + "': there is no such file");
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        throw HostError("cannot read audio file '" + path + "': it is a folder");
    // Each input is read twice, once to check it whole and once for its
    // audio: a stream gives its bytes only once.
    const std::string once = ", which gives its bytes only once, and the host reads an input twice (to check it "
                             "whole, then to render it); save it to a file first";
    if (std::filesystem::is_fifo(status) || std::filesystem::is_socket(status))
        throw HostError("cannot read audio file '" + path + "': it is a pipe" + once);
    if (std::filesystem::is_character_file(status))
        throw HostError("cannot read audio file '" + path + "': it is a device" + once);
    // libsndfile is skipped for files Mp3FileReader recognises. For the rest it may still leave
    // file null, by finding MPEG audio.
    if (!Mp3FileReader::Recognises(path))
        OpenLibsndfile();
    if (file == nullptr)
        OpenMp3();
    // Sized after either decoder has set info.channels: stereo gives 2 × 4096 = 8192 doubles.
    interleaved.resize(static_cast<size_t>(kChunkFrames * info.channels));
}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close(file);
}

void AudioFileReader::OpenLibsndfile()
{
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // With no handle, sf_error(nullptr) and sf_strerror(nullptr) give the error of the failed
        // sf_open.
        throw HostError("cannot read audio file '" + path +
                        "': " + OpenFailure(sf_error(nullptr), LibraryText(sf_strerror(nullptr))));
    }
    // libsndfile finds MPEG audio behind other leading bytes too; its length
    // for it may be an estimate.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
    {
        // Left null so the constructor goes on to OpenMp3.
        sf_close(file);
        file = nullptr;
        return;
    }
    // Frames of 0 read "announces no audio". Frames without channels or a rate read "announces no
    // audio channels or no sample rate".
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames == 0)
    {
        sf_close(file);
        throw HostError("cannot read audio file '" + path + "': its header announces no audio" +
                        (info.frames == 0 ? "" : " channels or no sample rate"));
    }
    // The check reads the file's bytes afresh together with libsndfile's log. A fault closes the
    // file before throwing, because the destructor does not run when a constructor throws.
    const std::string fault = HeaderFault();
    if (!fault.empty())
    {
        sf_close(file);
        throw HostError("audio file '" + path + "' " + fault);
    }
}

std::string AudioFileReader::HeaderFault() const
{
    std::ifstream bytes(path, std::ios::binary);
    return InputHeaderFault(LibsndfileLog(file), info, bytes);
}

void AudioFileReader::OpenMp3()
{
    // The decoder's numbers fill info, so the getters answer alike whichever decoder is open.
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
    while (done < frames)
    {
        const int64_t wanted = std::min(kChunkFrames, frames - done);
        const int64_t got = mp3 != nullptr ? mp3->Read(interleaved.data(), wanted) : ReadLibsndfile(wanted);
        for (int64_t frame = 0; frame < got; ++frame)
        {
            for (int channel = 0; channel < count; ++channel)
            {
                // Frame f of channel c sits at f × count + c. In stereo, frame 3's right sample is
                // at 7 and goes to channels[1][done + 3].
                channels[channel][done + frame] = interleaved[static_cast<size_t>(frame * count + channel)];
            }
        }
        done += got;
        position += got;
        // A short chunk means the audio has ended, so fewer than `frames` frames may be returned.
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
    // An unknown length (SF_COUNT_MAX) never counts as ending early. At position 40000 of an
    // announced 48000, asking 4096 and getting 1000 ends at 41000 < 48000, so this throws.
    const bool endsEarly = got < frames && info.frames != SF_COUNT_MAX && position + got < info.frames;
    if (failed || endsEarly)
    {
        const auto [held, announced] =
            DistinctSeconds(position + std::max<sf_count_t>(got, 0), info.frames, info.samplerate);
        throw HostError("audio file '" + path + "' is cut short or damaged: its audio breaks off after " + held +
                        " of the " + announced + " its header announces" +
                        (failed ? " (libsndfile says: " + LibraryText(sf_strerror(file)) + ")" : ""));
    }
    return got;
}
