#pragma once

#include <cstddef>
#include <vector>

// A host's bypass of a plug-in: the input, delayed by the latency the
// plug-in reports, in place of its output, so that switching keeps the
// signal in line. It takes in every block, bypassed or not.
class BypassDelay
{
public:
    // The longest latency it delays by.
    static constexpr int kMaxDelay = 8192;

    // Main thread: room for blocks of up to maxBlockSize frames, cleared.
    void Prepare(int channels, int maxBlockSize);

    // Audio thread, without allocating: takes in a block's input...
    void TakeIn(const double* const* inputs, int channels, int frames);
    // ...and writes it, `delay` frames late, to the outputs.
    void Delayed(double* const* outputs, int channels, int frames, int delay) const;

private:
    std::vector<std::vector<double>> history;
    size_t mask = 0;
    size_t end = 0;
};
