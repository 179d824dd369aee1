#pragma once

// Instances set up for one measurement of the whole chain, and what is
// measured on them: impulse responses and the fundamental of a sine.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/TestSignals.h"
#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/PluginTestHost.h"

namespace chain_test {

using plugin_test::Block;
using plugin_test::TestInstance;

constexpr int kBlockSize = 512;
// The desk channels draw their detunes from rand() after this seed (with
// glibc, -0.08 on the left and +0.09 on the right, so a swap shows).
constexpr unsigned kRandSeed = 2025;

struct ParamEdit
{
    int paramIdx;
    double plain;
};

// An instance at a host rate with the given edits, then the explicit
// "Oversampling" choice (0 none, 1 2X, 2 4X), built after srand(kRandSeed).
inline std::unique_ptr<TestInstance> MakeInstance(double rate, int oversampling, std::vector<ParamEdit> edits)
{
    std::srand(kRandSeed);
    auto t = std::make_unique<TestInstance>(rate, kBlockSize);
    for (const ParamEdit& edit : edits)
        t->Edit(edit.paramIdx, edit.plain);
    t->Edit(kOversampling, oversampling);
    return t;
}

// The left and right desk channels' detunes of every MakeInstance.
inline std::pair<double, double> DeskDetunes()
{
    std::srand(kRandSeed);
    const int left = std::rand();
    const int right = std::rand();
    return {DeskDetune(left), DeskDetune(right)};
}

// Processes `frames` frames of `channels` channels, block by block, with
// signal(frame) on every channel; the output per channel.
template <typename Signal>
Block RunSignal(TestInstance& t, int frames, int channels, Signal signal, int startFrame = 0)
{
    Block output(static_cast<size_t>(channels));
    for (int start = 0; start < frames; start += kBlockSize)
    {
        const int n = std::min(kBlockSize, frames - start);
        Block input(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(n)));
        for (auto& channel : input)
            for (int k = 0; k < n; ++k)
                channel[static_cast<size_t>(k)] = signal(startFrame + start + k);
        const Block block = t.Process(std::move(input));
        for (int c = 0; c < channels; ++c)
            output[c].insert(output[c].end(), block[c].begin(), block[c].end());
    }
    return output;
}

inline Block RunSilence(TestInstance& t, int frames, int channels = 2)
{
    return RunSignal(t, frames, channels, [](int) { return 0.0; });
}

// The response of every channel to an impulse of height `amplitude`, scaled
// back to a unit impulse.
inline Block ImpulseResponse(TestInstance& t, int frames, double amplitude, int channels = 2)
{
    Block response = RunSignal(t, frames, channels, [&](int k) { return k == 0 ? amplitude : 0.0; });
    for (auto& channel : response)
        for (double& x : channel)
            x /= amplitude;
    return response;
}

using test_signals::MagnitudeAt;

// Amplitude of the component at f in the last `window` samples, which hold
// whole periods of f.
inline double AmplitudeAt(const std::vector<double>& samples, double f, double rate, int window)
{
    const std::vector<double> tail(samples.end() - window, samples.end());
    return 2.0 * MagnitudeAt(tail, f, rate) / window;
}

inline auto Sine(double amplitude, double f, double rate)
{
    return [=](int k) { return amplitude * std::sin(2.0 * std::numbers::pi * f * k / rate); };
}

} // namespace chain_test
