#pragma once

// Test signals and their spectrum, free of gtest so that benchmarks can use
// the same inputs as the tests.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

// π, for every test's signals and closed forms.
inline constexpr double kPi = std::numbers::pi;

namespace test_signals
{
// Uniform noise in [-amplitude, amplitude), the same for the same seed.
inline std::vector<double> Noise(std::size_t count, unsigned seed, double amplitude = 1.0)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> level(-amplitude, amplitude);
    std::vector<double> samples(count);
    for (double& sample : samples)
        sample = level(random);
    return samples;
}

// Two channels of uniform noise in [-1, 1), drawn from one generator a
// frame at a time (left, then right).
inline std::vector<std::vector<double>> StereoNoise(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    std::vector<std::vector<double>> channels(2, std::vector<double>(count));
    for (std::size_t i = 0; i < count; ++i)
        for (auto& channel : channels)
            channel[i] = level(random);
    return channels;
}

inline std::vector<double> UnitImpulse(std::size_t length)
{
    std::vector<double> samples(length, 0.0);
    samples[0] = 1.0;
    return samples;
}

// The discrete-time Fourier transform of `samples` at `normFreq` cycles per
// sample; of an impulse response, the filter's frequency response there.
inline std::complex<double> Transform(const std::vector<double>& samples, double normFreq)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n)
        sum += samples[n] * std::polar(1.0, -2.0 * kPi * normFreq * static_cast<double>(n));
    return sum;
}

// Magnitude of an impulse response's transform at `f`, at `rate`.
inline double MagnitudeAt(const std::vector<double>& impulseResponse, double f, double rate)
{
    return std::abs(Transform(impulseResponse, f / rate));
}

// What rings on after a tone stops: a unit sine at f for toneFrames, then
// silence, is filtered by process (in place); the result is the largest
// |sample| from `from` to `to` frames after the tone's end.
template <class Process>
double RingOutPeak(Process process, double f, double rate, std::size_t toneFrames, std::size_t from, std::size_t to)
{
    std::vector<double> samples(toneFrames + to, 0.0);
    for (std::size_t k = 0; k < toneFrames; ++k)
        samples[k] = std::sin(2.0 * kPi * f / rate * static_cast<double>(k));
    process(samples);
    double peak = 0.0;
    for (std::size_t k = toneFrames + from; k < samples.size(); ++k)
        peak = std::max(peak, std::abs(samples[k]));
    return peak;
}
} // namespace test_signals
