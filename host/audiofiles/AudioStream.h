#pragma once

#include <cstdint>

// Where the renderer takes its input from: fills up to `frames` frames of
// every channel and answers how many it filled (0 at the end).
class AudioSource
{
public:
    virtual ~AudioSource() = default;
    virtual int Channels() const = 0;
    virtual int64_t Read(double* const* channels, int64_t frames) = 0;
};

// Where the renderer puts its output.
class AudioSink
{
public:
    virtual ~AudioSink() = default;
    virtual void Write(const double* const* channels, int64_t frames) = 0;
};
