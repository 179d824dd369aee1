#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "host/AudioStream.h"

// Writes 64-bit samples to an audio file in a format libsndfile knows.
class AudioFileWriter : public AudioSink
{
public:
    // Throws HostError when the file cannot be created in that format.
    AudioFileWriter(const std::string& path, int sampleRate, int channels, int format);
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // The format for `path`: the container its extension names, keeping the
    // sample encoding of `sourceFormat` where that container can hold it;
    // without a known extension, `sourceFormat` itself.
    static int FormatFor(const std::string& path, int sourceFormat, int sampleRate, int channels);

    void Write(const double* const* channels, int64_t frames) override;

private:
    std::string path;
    int channelCount;
    SNDFILE* file = nullptr;
    std::vector<double> interleaved;
};
