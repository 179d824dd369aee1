#pragma once

// Test signals and their spectrum, free of gtest so that benchmarks can use
// the same inputs as the tests.

#include <complex>
#include <cstddef>
#include <random>
#include <vector>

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
    constexpr double kPi = 3.141592653589793;
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < samples.size(); ++n)
        sum += samples[n] * std::polar(1.0, -2.0 * kPi * normFreq * static_cast<double>(n));
    return sum;
}
} // namespace test_signals
