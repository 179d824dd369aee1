#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;

// Reads MPEG audio (layers I to III, MP3 above all) with libmpg123, every
// frame the stream holds. libsndfile takes the length of such a file from
// its length header or, without one, estimates it from the first frame's
// bit rate, and stops reading there: an estimate too short loses the rest,
// one too long makes a complete file look cut short.
class Mp3FileReader
{
public:
    // Whether the file starts with an ID3v2 tag or, after zero bytes as far
    // as the decoder looks past junk, with an MPEG audio frame.
    static bool Recognises(const std::string& path);

    // Scans the whole stream for its true length. Throws HostError, in a
    // sentence naming the file, when libmpg123 cannot decode it, it holds no
    // audio, or it holds fewer frames than its length header announces.
    explicit Mp3FileReader(const std::string& path);

    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    // The frames the stream decodes to, less the encoder's delay and padding
    // where its length header gives them.
    int64_t Frames() const { return frames; }
    // libsndfile's format word for the stream: MPEG and its layer.
    int Format() const { return format; }

    // Reads up to `count` frames, interleaved; fewer only at the end of the
    // stream. Throws HostError when the decoder fails.
    int64_t Read(double* interleaved, int64_t count);

private:
    struct HandleDeleter
    {
        void operator()(mpg123_handle_struct* handle) const;
    };

    std::string path;
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> handle;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
    int format = 0;
    int64_t position = 0;
    bool ended = false;
    std::vector<float> decoded;
};
