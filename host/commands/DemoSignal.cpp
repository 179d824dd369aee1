#include "host/commands/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBeatSeconds = 0.5;
// Leaves headroom: peaks stay around -4 dBFS.
constexpr double kLevel = 0.7;
constexpr double kBarSeconds = 4 * kBeatSeconds;

// A minor, F major, C major, G major: MIDI notes of each chord, and its root
// an octave down for the bass.
constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

double NoteFrequency(int note)
{
    return 440.0 * std::exp2((note - 69) / 12.0);
}

// A plucked string: a few harmonics, the upper ones dying faster.
double Pluck(double frequency, double age)
{
    if (age < 0.0)
        return 0.0;
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
    {
        const double decay = std::exp(-age * (1.5 + 1.2 * harmonic));
        sum += std::sin(2.0 * std::numbers::pi * frequency * harmonic * age) * decay / harmonic;
    }
    return sum;
}

} // namespace

DemoSignal::DemoSignal(int sampleRate, int channels, int64_t frames)
    : sampleRate(sampleRate), channels(channels), totalFrames(frames)
{
}

double DemoSignal::Chords(double time) const
{
    const int bar = static_cast<int>(time / kBarSeconds) % 4;
    const double age = std::fmod(time, kBarSeconds);
    double sum = 0.0;
    // Strummed: each string of the chord a little later than the one below.
    for (int string = 0; string < 3; ++string)
        sum += Pluck(NoteFrequency(kChords[bar][string]), age - 0.02 * string);
    return 0.18 * sum;
}

double DemoSignal::Bass(double time) const
{
    const int bar = static_cast<int>(time / kBarSeconds) % 4;
    const double age = std::fmod(time, kBeatSeconds);
    const double frequency = NoteFrequency(kChords[bar][0] - 12);
    // A round, slightly clipped tone with a short attack on every beat.
    const double tone = std::tanh(1.5 * std::sin(2.0 * std::numbers::pi * frequency * time));
    return 0.22 * tone * std::min(1.0, age / 0.005) * std::exp(-age * 3.0);
}

double DemoSignal::Hat(double time)
{
    noiseState = noiseState * 1664525u + 1013904223u;
    const double noise = static_cast<double>(noiseState) / 2147483648.0 - 1.0;
    const double age = std::fmod(time + kBeatSeconds / 2, kBeatSeconds);
    return 0.08 * noise * std::exp(-age * 60.0);
}

int64_t DemoSignal::Read(double* const* channelsOut, int64_t frames)
{
    const int64_t count = std::clamp<int64_t>(totalFrames - position, 0, frames);
    for (int64_t frame = 0; frame < count; ++frame)
    {
        const double time = static_cast<double>(position + frame) / sampleRate;
        const double chords = kLevel * Chords(time);
        const double bass = kLevel * Bass(time);
        const double hat = kLevel * Hat(time);
        if (channels == 1)
        {
            channelsOut[0][frame] = chords + bass + hat;
        }
        else
        {
            // Chords a little left, hat a little right, bass in the middle.
            channelsOut[0][frame] = 1.2 * chords + bass + 0.7 * hat;
            channelsOut[1][frame] = 0.8 * chords + bass + 1.3 * hat;
        }
    }
    position += count;
    return count;
}
