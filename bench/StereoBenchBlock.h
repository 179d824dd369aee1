#pragma once

#include <benchmark/benchmark.h>

#include "bench/Seconds.h"

#include <cmath>
#include <vector>

// A stereo host block of the size the benchmarks measure: two detuned sines
// with a little deterministic noise, loud enough to keep the limiter working.
struct StereoBenchBlock
{
    static constexpr int kFrames = 512;
    static constexpr int kRate = 48000;

    explicit StereoBenchBlock(double amplitude = 0.9)
    {
        unsigned noise = 12345u;
        for (int c = 0; c < 2; ++c)
        {
            source[c].resize(kFrames);
            work[c].resize(kFrames);
            for (int i = 0; i < kFrames; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const double dither = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.01;
                source[c][i] = amplitude * std::sin(2.0 * 3.141592653589793 * (997.0 + 3.0 * c) * i / kRate) + dither;
            }
            pointers[c] = work[c].data();
        }
    }

    // Puts the original signal back into the work arrays.
    void Refill()
    {
        for (int c = 0; c < 2; ++c)
            work[c] = source[c];
    }

    // Runs work once, hands its wall-clock time to state as the iteration's
    // time and returns it.
    template <class Work>
    static double TimeIteration(benchmark::State& state, Work&& work)
    {
        const double seconds = Seconds(work);
        state.SetIterationTime(seconds);
        return seconds;
    }

    // Times, as the iteration, both channels in one pass when `paired`,
    // else each(channel) for one channel after the other.
    template <class Pair, class Each>
    static void TimeChannels(benchmark::State& state, bool paired, Pair&& pair, Each&& each)
    {
        TimeIteration(state, [&] {
            if (paired)
                pair();
            else
                for (int c = 0; c < 2; ++c)
                    each(c);
        });
    }

    std::vector<double> source[2];
    std::vector<double> work[2];
    double* pointers[2];
};
