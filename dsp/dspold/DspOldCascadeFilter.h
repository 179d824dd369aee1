#pragma once

#include <cstddef>

#include "dsp/dspold/DspOldCascade.h"

namespace DspOld {

// Direct Form II processing of a cascade over interleaved channels. Each
// channel and stage has a history block of four doubles (w1, w2, unused,
// unused), all stages of channel 0 first; the owner's storage sizes the
// blocks per channel by the cascade's `maxStages`.
class CascadeFilter : public virtual Cascade {
public:
    CascadeFilter() = default;
    CascadeFilter(const CascadeFilter&) = delete;
    CascadeFilter& operator=(const CascadeFilter&) = delete;

    // Filters `frames` frames in place; the frame stride is numChannels + skip.
    // Two channels on an SSE3 processor take the gliding path instead: frame
    // stride 2, skip ignored, coefficients ramped from `Stage::ramp` over the
    // call.
    void Process(size_t frames, double* samples, int skip);

    // Restarts every channel and stage from silence; the coefficients stay.
    void ClearHistory();

    // The history block (w1, w2, unused, unused) of one channel and stage.
    double* HistoryBlock(int channel, int stage) const
    {
        return history + (channel * maxStages + stage) * kHistoryBlockSize;
    }

    int numChannels = 0;
    double* history = nullptr;

private:
    static constexpr int kHistoryBlockSize = 4;

    void ProcessChannels(size_t frames, double* samples, int skip);
    void ProcessGlidingPair(size_t frames, double* samples);
};

} // namespace DspOld
