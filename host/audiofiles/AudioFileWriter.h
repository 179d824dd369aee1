#pragma once

#include <sndfile.h>

#include <functional>
#include <string>
#include <vector>

#include "host/audiofiles/AudioStream.h"
#include "host/common/PendingFile.h"

// Writes 64-bit samples to an audio file in a format libsndfile knows. The
// file appears under its name only when Finish() succeeds; until then an
// earlier file of that name stays as it was.
class AudioFileWriter : public AudioSink
{
public:
    // Throws HostError when the file cannot be created in that format.
    AudioFileWriter(const std::string& path, int sampleRate, int channels, int format);
    // Without Finish(), discards what was written.
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Throws HostError when a write fails (no space left, file-size limit).
    void Write(const double* const* channels, int64_t frames) override;
    // Completes the file and puts it in place, running beforeInPlace just
    // before (PendingFile::Commit). Throws HostError on failure.
    void Finish(const std::function<void()>& beforeInPlace = nullptr);

    // Samples written at or beyond full scale into a format that clips them.
    int64_t ClippedSamples() const { return clippedSamples; }

private:
    PendingFile output;
    int channelCount;
    bool clips;
    int64_t clippedSamples = 0;
    SNDFILE* file = nullptr;
    std::vector<double> interleaved;
};
