/*
 * Keeps one ring buffer per channel. Its length is a power of two, so positions wrap with & mask.
 * Push writes a block at writePosition and advances it, and Pull reads a block that ends delay
 * frames before it. Prepare must run first, since empty lines make both calls do nothing.
 */
#include "platform/iplug/IPlugVST3BypassDelay.h"

#include <algorithm>
#include <bit>

namespace iplug {

void IPlugVST3BypassDelay::Prepare(int channels, int maxBlockSize)
{
    // For a 512-frame block, 512 + 8192 rounds up to 16384 slots, which holds a block plus the
    // longest delay.
    const size_t size = std::bit_ceil(static_cast<size_t>(maxBlockSize) + kMaxDelay);
    lines.assign(static_cast<size_t>(channels), std::vector<double>(size, 0.0));
    mask = size - 1;
    writePosition = 0;
}

void IPlugVST3BypassDelay::Clear()
{
    for (auto& line : lines)
        std::fill(line.begin(), line.end(), 0.0);
    writePosition = 0;
}

void IPlugVST3BypassDelay::Push(double* const* inputs, int channels, int nFrames)
{
    for (size_t c = 0; c < lines.size(); ++c)
    {
        // Lines beyond the given channels are filled with zeros.
        const double* in = static_cast<int>(c) < channels ? inputs[c] : nullptr;
        for (int i = 0; i < nFrames; ++i)
            lines[c][(writePosition + static_cast<size_t>(i)) & mask] = in != nullptr ? in[i] : 0.0;
    }
    writePosition = (writePosition + static_cast<size_t>(nFrames)) & mask;
}

void IPlugVST3BypassDelay::Pull(double* const* outputs, int channels, int nFrames, int delay) const
{
    const size_t back = static_cast<size_t>(nFrames) + static_cast<size_t>(std::clamp(delay, 0, kMaxDelay));
    // The unsigned subtraction wraps, and the mask brings it back into the ring.
    const size_t start = (writePosition - back) & mask;
    for (int c = 0; c < channels && c < static_cast<int>(lines.size()); ++c)
    {
        if (outputs[c] == nullptr)
            continue;
        for (int i = 0; i < nFrames; ++i)
            outputs[c][i] = lines[static_cast<size_t>(c)][(start + static_cast<size_t>(i)) & mask];
    }
}

} // namespace iplug
