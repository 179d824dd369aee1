#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "host/audiofiles/AudioStream.h"
#include "host/audiofiles/Mp3FileReader.h"

// Reads an audio file of any format libsndfile knows, as 64-bit samples;
// MPEG audio through libmpg123, which reads such a stream to its true end.
class AudioFileReader : public AudioSource
{
public:
    // Throws HostError, in a sentence naming the file and what is wrong with
    // it, when the file cannot be opened, holds no audio or is cut short.
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    int Channels() const override { return info.channels; }
    int SampleRate() const { return info.samplerate; }
    // The frames the file holds (an MP3's as its decoder gives them).
    int64_t Frames() const { return info.frames; }
    // libsndfile's format word of the file (container and sample encoding).
    int Format() const { return info.format; }

    // Throws HostError when the file turns out to be damaged, or its audio
    // ends before the length its header announces.
    int64_t Read(double* const* channels, int64_t frames) override;

private:
    void OpenLibsndfile();
    std::string HeaderFault() const;
    void OpenMp3();
    int64_t ReadLibsndfile(int64_t frames);

    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    std::unique_ptr<Mp3FileReader> mp3;
    int64_t position = 0;
    std::vector<double> interleaved;
};
