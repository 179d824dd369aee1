#pragma once

#include <cstddef>
#include <vector>

namespace iplug {

// Delays the input by the plug-in's latency while the host bypasses it, so
// the dry signal stays in line with the processed one. It sees every block,
// bypassed or not, so switching is seamless.
class IPlugVST3BypassDelay
{
public:
    // The longest latency it can delay by.
    static constexpr int kMaxDelay = 8192;

    // Allocates for blocks of up to maxBlockSize frames and clears.
    void Prepare(int channels, int maxBlockSize);
    void Clear();

    // Takes in the block's input. Call before the plug-in overwrites it.
    void Push(double* const* inputs, int channels, int nFrames);
    // The pushed block, delayed by `delay` frames (clamped to kMaxDelay),
    // into every output that is there.
    void Pull(double* const* outputs, int channels, int nFrames, int delay) const;

private:
    std::vector<std::vector<double>> lines;
    size_t mask = 0;
    size_t writePosition = 0;
};

} // namespace iplug
