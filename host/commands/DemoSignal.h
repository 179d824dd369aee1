#pragma once

#include <cstdint>

#include "host/audiofiles/AudioStream.h"

// A short musical phrase to hear the plug-in on without downloading samples:
// plucked chords over a bass line, a noise hat on every beat, 120 beats per
// minute, repeated for the requested length. The same settings always give
// the same samples.
class DemoSignal : public AudioSource
{
public:
    DemoSignal(int sampleRate, int channels, int64_t frames);

    int Channels() const override { return channels; }
    int64_t Read(double* const* channelsOut, int64_t frames) override;

private:
    double Chords(double time) const;
    double Bass(double time) const;
    double Hat(double time);

    int sampleRate;
    int channels;
    int64_t totalFrames;
    int64_t position = 0;
    uint32_t noiseState = 0x12345678u;
};
