#include "dsp/dspold/DspOldCascadeFilter.h"

#include <algorithm>

#include "dsp/dspold/DspOldCpuFeatures.h"
#include "dsp/dspold/DspOldStageRecursion.h"

namespace DspOld {

namespace {

// The gliding path adds this to its input as well.
constexpr double kGlideInputOffset = 1e-18;

} // namespace

void CascadeFilter::ClearHistory()
{
    std::fill_n(history, numChannels * maxStages * kHistoryBlockSize, 0.0);
}

void CascadeFilter::Process(size_t frames, double* samples, int skip)
{
    if (numChannels == 2 && HasSse3)
        ProcessGlidingPair(frames, samples);
    else
        ProcessChannels(frames, samples, skip);
}

// Each stage of each channel is an independent recursion fed by the stage
// before it, so running one stage over the whole block before the next gives
// the same results as running all stages per sample, with the state in
// registers.
void CascadeFilter::ProcessChannels(size_t frames, double* samples, int skip)
{
    const ptrdiff_t stride = numChannels + skip;
    for (int c = 0; c < numChannels; ++c) {
        for (int s = 0; s < numStages; ++s) {
            double* block = HistoryBlock(c, s);
            StageRecursion<double> stage(stages[s], block);
            double* sample = samples + c;
            for (size_t i = 0; i < frames; ++i) {
                *sample = stage.Step(*sample);
                sample += stride;
            }
            stage.Store(block);
        }
    }
}

void CascadeFilter::ProcessGlidingPair(size_t frames, double* samples)
{
    if (frames == 0)
        return;
    for (int s = 0; s < numStages; ++s) {
        Stage& stage = stages[s];
        const double target[5] = {stage.fb1, stage.fb2, stage.ff0, stage.ff1, stage.ff2};
        double coeff[5];
        double step[5];
        for (int k = 0; k < 5; ++k) {
            coeff[k] = stage.ramp[k];
            step[k] = (target[k] - coeff[k]) / static_cast<double>(frames);
        }
        double* left = HistoryBlock(0, s);
        double* right = HistoryBlock(1, s);
        double w1[2] = {left[0], right[0]};
        double w2[2] = {left[1], right[1]};
        for (size_t i = 0; i < frames; ++i) {
            double* const frame = samples + 2 * i;
            // Every coefficient counts: a redesign that keeps fb1 must still
            // glide to its new numerator.
            if (!std::equal(coeff, coeff + 5, target)) {
                for (int k = 0; k < 5; ++k)
                    coeff[k] += step[k];
            }
            for (int ch = 0; ch < 2; ++ch) {
                const double w0 = ((frame[ch] + kGlideInputOffset) + (coeff[0] * w1[ch] + coeff[1] * w2[ch]))
                                  + kDenormalOffset;
                frame[ch] = (coeff[2] * w0 + coeff[3] * w1[ch]) + coeff[4] * w2[ch];
                w2[ch] = w1[ch];
                w1[ch] = w0;
            }
        }
        for (int k = 0; k < 5; ++k)
            stage.ramp[k] = coeff[k];
        left[0] = w1[0];
        left[1] = w2[0];
        right[0] = w1[1];
        right[1] = w2[1];
    }
}

} // namespace DspOld
