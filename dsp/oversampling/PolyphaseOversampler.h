#pragma once

#include "dsp/oversampling/HalfBandDownsampler.h"
#include "dsp/oversampling/HalfBandUpsampler.h"

#include <algorithm>
#include <array>
#include <vector>

// Power of two of the oversampling rate.
enum OversamplingFactor : int
{
    kFactorNone = 0,
    kFactor2x = 1,
    kFactor4x = 2,
    kFactor8x = 3,
    kFactor16x = 4,
};

// Runs a block callback at 2^factor times the caller's rate: up-samples every
// input channel through a cascade of half-band stages (2x first), calls the
// callback 2^factor times on consecutive chunks of the caller's block length,
// and down-samples its output through the mirror cascade into the caller's
// output arrays. Without oversampling the callback gets the caller's arrays.
//
// The callback takes (double** inputs, double** outputs, int frames). Channels
// that the caller does not pass (a mono block through a stereo object) are
// handed to it as a silent input and a discarded output, so every pointer it
// sees is valid for the chunk.
class PolyphaseOversampler
{
public:
    // Block size the buffers are prepared for until PrepareBuffers says otherwise.
    static constexpr int kDefaultBlockSize = 512;

    // blockProcessing false prepares for one frame at a time. The buffers are
    // sized for maxFactor, the largest factor the owner sets, so no later
    // factor change needs more memory.
    PolyphaseOversampler(OversamplingFactor factor, bool blockProcessing, int nInChannels, int nOutChannels,
                         OversamplingFactor maxFactor = kFactor16x);

    // A new factor (limited to maxFactor) prepares the buffers for
    // kDefaultBlockSize and restarts the filters from silence; the current
    // factor changes nothing.
    void SetFactor(OversamplingFactor newFactor);
    // Sizes the buffers for blockSize frames and restarts the filters from silence.
    void PrepareBuffers(int blockSize);
    // Sizes the buffers for blocks of up to blockSize frames where they are
    // shorter, keeping the filters' history: a longer block mid-stream.
    void GrowBuffers(int blockSize);
    // Restarts the filters from silence, buffers as they are.
    void ClearStates();

    // inputs and outputs may be the same arrays. Channel counts beyond the
    // object's are ignored; a block longer than the prepared size is processed
    // in pieces of that size.
    template <typename Callback>
    void Process(double** inputs, double** outputs, int nFrames, int nInChans, int nOutChans, Callback&& callback)
    {
        if (rate == 1)
        {
            callback(inputs, outputs, nFrames);
            return;
        }
        const int nIn = std::clamp(nInChans, 0, numInChannels);
        const int nOut = std::clamp(nOutChans, 0, numOutChannels);
        const int frames = std::max(nFrames, 0);
        int done = 0;
        do
        {
            const int m = std::min(frames - done, preparedFrames);
            Upsample(inputs, done, m, nIn);
            for (int chunk = 0; chunk < rate; ++chunk)
            {
                PointChunks(chunk, m, nIn, nOut);
                callback(chunkInPtrs.data(), chunkOutPtrs.data(), m);
            }
            Downsample(outputs, done, m, nOut);
            done += m;
        } while (done < frames);
    }

private:
    static constexpr int kStageLevels = 4;

    void SizeBuffers(int blockSize);

    struct UpStages
    {
        HalfBandUpsampler<12> x2;
        HalfBandUpsampler<4> x4;
        HalfBandUpsampler<3> x8;
        HalfBandUpsampler<2> x16;
    };
    struct DownStages
    {
        HalfBandDownsampler<12> x2;
        HalfBandDownsampler<4> x4;
        HalfBandDownsampler<3> x8;
        HalfBandDownsampler<2> x16;
    };

    void Upsample(double** inputs, int offset, int m, int nIn);
    void Downsample(double** outputs, int offset, int m, int nOut);
    void PointChunks(int chunk, int m, int nIn, int nOut);

    OversamplingFactor maxFactor;
    OversamplingFactor factor = kFactorNone;
    int rate = 1;
    bool blockProcessing;
    int numInChannels;
    int numOutChannels;
    int preparedFrames = 0;
    // Index 0 holds the 2x signal, 1 the 4x, 2 the 8x and 3 the 16x, every
    // channel's signal after the other's; levels above maxFactor stay empty.
    std::array<std::vector<double>, kStageLevels> upBuffers;
    std::array<std::vector<double>, kStageLevels> downBuffers;
    std::array<std::vector<double*>, kStageLevels> upChannelPtrs;
    std::array<std::vector<double*>, kStageLevels> downChannelPtrs;
    std::vector<double> silentInput;
    std::vector<double> discardedOutput;
    // One entry per channel of either side, so a callback may index both
    // arrays up to the larger channel count.
    std::vector<double*> chunkInPtrs;
    std::vector<double*> chunkOutPtrs;
    std::vector<UpStages> upStages;
    std::vector<DownStages> downStages;
};
