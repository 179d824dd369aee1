#include "host/AudioFileReader.h"

#include <algorithm>

#include "host/HostError.h"

namespace {
// Frames per libsndfile call: bounds the interleaving buffer.
constexpr int64_t kChunkFrames = 4096;
} // namespace

AudioFileReader::AudioFileReader(const std::string& path) : path(path)
{
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        throw HostError("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
    }
    if (info.channels <= 0 || info.samplerate <= 0)
    {
        sf_close(file);
        throw HostError("cannot read audio file '" + path + "': no audio channels or sample rate");
    }
    interleaved.resize(static_cast<size_t>(kChunkFrames * info.channels));
}

AudioFileReader::~AudioFileReader()
{
    sf_close(file);
}

int64_t AudioFileReader::Read(double* const* channels, int64_t frames)
{
    const int count = info.channels;
    int64_t done = 0;
    while (done < frames)
    {
        const int64_t wanted = std::min(kChunkFrames, frames - done);
        const sf_count_t got = sf_readf_double(file, interleaved.data(), wanted);
        if (got < 0 || sf_error(file) != SF_ERR_NO_ERROR)
        {
            throw HostError("cannot read audio file '" + path + "': " + sf_strerror(file));
        }
        for (sf_count_t frame = 0; frame < got; ++frame)
        {
            for (int channel = 0; channel < count; ++channel)
            {
                channels[channel][done + frame] = interleaved[static_cast<size_t>(frame * count + channel)];
            }
        }
        done += got;
        if (got < wanted)
            break;
    }
    return done;
}
