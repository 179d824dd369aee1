/*
 * Keeps a ring buffer per channel whose length is a power of two, so an index wraps by masking
 * with mask. end is where the next block is written. Delayed reads back from end minus the block
 * minus the delay, so in each block TakeIn must run before Delayed.
 */
#include "host/forms/BypassDelay.h"

#include <algorithm>
#include <bit>

void BypassDelay::Prepare(int channels, int maxBlockSize)
{
    // A block of 512 frames gives 512 + 8192 = 8704, rounded up to 16384 with mask 16383: room for
    // a whole block plus the longest delay.
    const size_t length = std::bit_ceil(static_cast<size_t>(std::max(maxBlockSize, 1)) + kMaxDelay);
    history.assign(static_cast<size_t>(std::max(channels, 0)), std::vector<double>(length, 0.0));
    mask = length - 1;
    end = 0;
}

void BypassDelay::TakeIn(const double* const* inputs, int channels, int frames)
{
    for (size_t c = 0; c < history.size(); ++c)
    {
        std::vector<double>& line = history[c];
        for (int k = 0; k < frames; ++k)
            line[(end + static_cast<size_t>(k)) & mask] = static_cast<int>(c) < channels ? inputs[c][k] : 0.0;
    }
    end = (end + static_cast<size_t>(frames)) & mask;
}

void BypassDelay::Delayed(double* const* outputs, int channels, int frames, int delay) const
{
    // Unsigned wrap-around followed by the mask gives the ring position even when the subtraction
    // passes zero.
    const size_t start = (end - static_cast<size_t>(frames) - static_cast<size_t>(std::clamp(delay, 0, kMaxDelay))) & mask;
    for (size_t c = 0; c < history.size() && static_cast<int>(c) < channels; ++c)
    {
        for (int k = 0; k < frames; ++k)
            outputs[c][k] = history[c][(start + static_cast<size_t>(k)) & mask];
    }
}
