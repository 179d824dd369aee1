#include "host/audiofiles/AudioFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "host/common/HostError.h"
#include "host/audiofiles/OutputFormat.h"

namespace {

constexpr int64_t kChunkFrames = 4096;

// libsndfile's input and output go through the pending file, so that every
// failed write is seen here, whatever the encoder does with it.
PendingFile& Output(void* user) { return *static_cast<PendingFile*>(user); }

sf_count_t FileLength(void* user)
{
    struct stat status = {};
    return fstat(Output(user).Descriptor(), &status) == 0 ? status.st_size : -1;
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    return lseek(Output(user).Descriptor(), offset, whence);
}

sf_count_t Read(void* bytes, sf_count_t count, void* user)
{
    const ssize_t got = read(Output(user).Descriptor(), bytes, static_cast<size_t>(count));
    return got < 0 ? 0 : got;
}

sf_count_t WriteBytes(const void* bytes, sf_count_t count, void* user)
{
    try
    {
        Output(user).Write(bytes, static_cast<size_t>(count));
        return count;
    }
    catch (const HostError&)
    {
        // Noted by the pending file; Write() and Finish() report it.
        return 0;
    }
}

sf_count_t Tell(void* user)
{
    return lseek(Output(user).Descriptor(), 0, SEEK_CUR);
}

SF_VIRTUAL_IO kOutputIo = {FileLength, Seek, Read, WriteBytes, Tell};

} // namespace

AudioFileWriter::AudioFileWriter(const std::string& path, int sampleRate, int channels, int format)
    : output(path), channelCount(channels), clips(FormatClips(format))
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    file = sf_open_virtual(&kOutputIo, SFM_WRITE, &info, &output);
    if (file == nullptr)
    {
        throw HostError("cannot write audio file '" + path + "' as " + FormatName(format) + ": " +
                        sf_strerror(nullptr));
    }
    // Floating-point input beyond full scale is clipped in integer formats
    // instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    interleaved.resize(static_cast<size_t>(kChunkFrames * channels));
}

AudioFileWriter::~AudioFileWriter()
{
    if (file != nullptr)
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
                const double sample = channels[channel][done + frame];
                interleaved[static_cast<size_t>(frame * channelCount + channel)] = sample;
                if (clips && std::fabs(sample) >= 1.0)
                    ++clippedSamples;
            }
        }
        if (sf_writef_double(file, interleaved.data(), count) != count)
            output.Fail(EIO);
        done += count;
    }
}

void AudioFileWriter::Finish(const std::function<void()>& beforeInPlace)
{
    // Closing writes the header and flushes the encoder; its writes can fail
    // too.
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != SF_ERR_NO_ERROR)
        output.Fail(EIO);
    output.Commit(beforeInPlace);
}
