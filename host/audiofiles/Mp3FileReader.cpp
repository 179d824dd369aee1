#include "host/audiofiles/Mp3FileReader.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "host/audiofiles/DurationText.h"
#include "host/common/HostError.h"
#include "host/audiofiles/MpegFrames.h"

namespace {

// Frames per decoder call: bounds the decoding buffer.
constexpr int64_t kChunkFrames = 4096;
constexpr size_t kId3HeaderBytes = 10;

// Whether the bytes at `at` start a file of a format libsndfile reads past
// a leading ID3v2 tag.
bool OtherFormatAt(std::istream& in, size_t at)
{
    constexpr std::string_view kMagics[] = {"fLaC", "RIFF", "RIFX", "RF64", "FORM", "OggS", "caff", ".snd"};
    char magic[4] = {};
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(at)) || !in.read(magic, sizeof magic))
        return false;
    return std::ranges::find(kMagics, std::string_view(magic, sizeof magic)) != std::end(kMagics);
}

int LayerFormat(int layer)
{
    switch (layer)
    {
    case 1:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_I;
    case 2:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_II;
    default:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
}

// Float output at every rate MPEG has, in the stream's own channel count.
void AllowFloatOutput(mpg123_handle* handle)
{
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

} // namespace

bool Mp3FileReader::Recognises(const std::string& path)
{
    // A file that starts with an ID3v2 tag is MPEG audio, whatever the tag
    // says of its size (libsndfile would hand a broken one to a libmpg123
    // that speaks on standard error), unless another format libsndfile reads
    // follows the tag: taggers put ID3v2 tags in front of FLAC files too.
    std::ifstream in(path, std::ios::binary);
    unsigned char start[kId3HeaderBytes] = {};
    in.read(reinterpret_cast<char*>(start), sizeof start);
    if (std::string_view(reinterpret_cast<const char*>(start), 3) == "ID3")
        return in.gcount() < static_cast<std::streamsize>(sizeof start) || !OtherFormatAt(in, Id3TagBytes(start));
    return FirstMpegFrame(in).has_value();
}

Mp3FileReader::Mp3FileReader(const std::string& path) : path(path)
{
    int error = MPG123_OK;
    handle.reset(mpg123_new(nullptr, &error));
    if (handle == nullptr)
        throw HostError("cannot read audio file '" + path + "': libmpg123 says: " + mpg123_plain_strerror(error));
    mpg123_handle* const decoder = handle.get();
    // Warnings would go to stderr beside the host's own line.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    AllowFloatOutput(decoder);
    long rate = 0;
    int encoding = 0;
    if (mpg123_open(decoder, path.c_str()) != MPG123_OK ||
        mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK)
    {
        throw HostError("cannot read audio file '" + path +
                        "': it is damaged or no MPEG audio libmpg123 reads (libmpg123 says: " +
                        mpg123_strerror(decoder) + ")");
    }
    sampleRate = static_cast<int>(rate);
    const MpegStreamLayout layout = WalkMpegFrames(path);
    if (layout.rateChange)
    {
        throw HostError("audio file '" + path + "' changes its sample rate part-way, from " +
                        std::to_string(layout.rateChange->from) + " Hz to " + std::to_string(layout.rateChange->to) +
                        " Hz at " + Seconds(layout.rateChange->atFrame, layout.rateChange->from) +
                        "; the output has one rate: convert it to one rate first");
    }
    // The stream keeps this format to its end: a part stitched on with
    // another channel count is converted.
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, MPG123_ENC_FLOAT_32);
    mpg123_frameinfo2 frame{};
    mpg123_info2(decoder, &frame);
    format = LayerFormat(frame.layer);

    // Before the scan the length comes from the header frame's frame count
    // (a Xing or VBRI part, with or without the LAME part that gives the
    // encoder's delay) or is an estimate; after it, it is what the stream
    // holds.
    long encoderDelay = -1;
    double unused = 0;
    const bool lengthHeader = layout.announcesFrameCount ||
                              (mpg123_getstate2(decoder, MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK &&
                               encoderDelay >= 0);
    const off_t announcedFrames = mpg123_framelength(decoder);
    const off_t announced = mpg123_length(decoder);
    if (mpg123_scan(decoder) != MPG123_OK)
        throw HostError("audio file '" + path + "' is damaged (libmpg123 says: " + mpg123_strerror(decoder) + ")");
    const off_t held = mpg123_length(decoder);
    const auto cutShort = [this](int64_t announcedSamples, int64_t heldSamples) {
        const auto [announcedText, heldText] = DistinctSeconds(announcedSamples, heldSamples, sampleRate);
        return HostError("audio file '" + this->path + "' is cut short: its header announces " + announcedText +
                         " of audio, the file holds only " + heldText +
                         "; it was probably not completely written or copied");
    };
    if (layout.vbriFrames)
    {
        // libmpg123 reads no VBRI part: it estimates the length and decodes
        // the VBRI frame as audio. The part counts the frames behind it.
        if (layout.framesAfterFirst < *layout.vbriFrames)
        {
            const int samples = mpg123_spf(decoder);
            throw cutShort(*layout.vbriFrames * samples, layout.framesAfterFirst * samples);
        }
    }
    else if (lengthHeader && mpg123_framelength(decoder) < announcedFrames)
    {
        // What the scan gives still holds the encoder's padding: the frames
        // missing from the announced length tell what is there.
        const int64_t missing = (announcedFrames - mpg123_framelength(decoder)) * mpg123_spf(decoder);
        throw cutShort(announced, std::max<int64_t>(announced - missing, 0));
    }
    if (held <= 0)
        throw HostError("cannot read audio file '" + path + "': it holds no audio");
    frames = held;
    decoded.resize(static_cast<size_t>(kChunkFrames * channels));
}

void Mp3FileReader::HandleDeleter::operator()(mpg123_handle* handle) const
{
    mpg123_delete(handle);
}

int64_t Mp3FileReader::Read(double* interleaved, int64_t count)
{
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels);
    int64_t done = 0;
    while (done < count && !ended)
    {
        const int64_t wanted = std::min(kChunkFrames, count - done);
        size_t bytes = 0;
        const int result = mpg123_read(handle.get(), decoded.data(), static_cast<size_t>(wanted) * frameBytes, &bytes);
        const auto got = static_cast<int64_t>(bytes / frameBytes);
        std::copy_n(decoded.begin(), got * channels, interleaved + done * channels);
        done += got;
        if (result == MPG123_DONE)
            ended = true;
        else if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
        {
            throw HostError("audio file '" + path + "' is damaged: its audio breaks off after " +
                            Seconds(position + done, sampleRate) + " (libmpg123 says: " +
                            mpg123_strerror(handle.get()) + ")");
        }
    }
    position += done;
    return done;
}
