/*
 * Converts between a host rate and 2, 4, 8 or 16 times that rate through chained half-band stages,
 * one up chain per input channel and one down chain per output channel. PrepareBuffers sizes one
 * buffer per level and channel and clears every stage. Upsample fills the levels from the host
 * input, PointChunks hands out pointers into the top level, and Downsample brings that level back
 * to the host rate. Channels without a chain get one shared silent input and one shared discard
 * output.
 */
#include "dsp/PolyphaseOversampler.h"

namespace
{
OversamplingFactor ValidFactor(OversamplingFactor factor)
{
    return std::clamp(factor, kFactorNone, kFactor16x);
}
}

PolyphaseOversampler::PolyphaseOversampler(OversamplingFactor factor, bool blockProcessing, int nInChannels,
                                           int nOutChannels)
    : factor(ValidFactor(factor))
    , rate(1 << this->factor)
    , blockProcessing(blockProcessing)
    , numInChannels(std::max(nInChannels, 0))
    , numOutChannels(std::max(nOutChannels, 0))
    , chunkInPtrs(static_cast<std::size_t>(std::max(numInChannels, numOutChannels)), nullptr)
    , chunkOutPtrs(chunkInPtrs.size(), nullptr)
    , upStages(static_cast<std::size_t>(numInChannels))
    , downStages(static_cast<std::size_t>(numOutChannels))
{
    PrepareBuffers(kDefaultBlockSize);
}

void PolyphaseOversampler::SetFactor(OversamplingFactor newFactor)
{
    newFactor = ValidFactor(newFactor);
    if (newFactor == factor)
        return;
    factor = newFactor;
    rate = 1 << factor;
    PrepareBuffers(kDefaultBlockSize);
}

void PolyphaseOversampler::PrepareBuffers(int blockSize)
{
    // Without block processing each pass covers one frame, so every level buffer holds one frame's
    // worth.
    preparedFrames = blockProcessing ? std::max(blockSize, 1) : 1;
    for (int level = 0; level < kStageLevels; ++level)
    {
        // Level L holds 2^(L+1) samples per frame. With 64 frames, level 0 holds 128 per channel
        // and level 3 holds 1024.
        const std::size_t channelLength = static_cast<std::size_t>(preparedFrames) << (level + 1);
        upBuffers[level].resize(channelLength * numInChannels);
        downBuffers[level].resize(channelLength * numOutChannels);
        // The pointers are rebuilt after each resize, since resizing may move the storage.
        upChannelPtrs[level].clear();
        downChannelPtrs[level].clear();
        for (int c = 0; c < numInChannels; ++c)
            upChannelPtrs[level].push_back(upBuffers[level].data() + c * channelLength);
        for (int c = 0; c < numOutChannels; ++c)
            downChannelPtrs[level].push_back(downBuffers[level].data() + c * channelLength);
    }
    silentInput.assign(static_cast<std::size_t>(preparedFrames), 0.0);
    discardedOutput.assign(static_cast<std::size_t>(preparedFrames), 0.0);

    // Clearing every stage means a factor change carries no history from the old rate into the new
    // one.
    for (UpStages& stages : upStages)
    {
        stages.x2.Clear();
        stages.x4.Clear();
        stages.x8.Clear();
        stages.x16.Clear();
    }
    for (DownStages& stages : downStages)
    {
        stages.x2.Clear();
        stages.x4.Clear();
        stages.x8.Clear();
        stages.x16.Clear();
    }
}

void PolyphaseOversampler::Upsample(double** inputs, int offset, int m, int nIn)
{
    for (int c = 0; c < nIn; ++c)
    {
        UpStages& stages = upStages[c];
        stages.x2.Process(inputs[c] + offset, upChannelPtrs[0][c], m);
        // Each stage doubles the length, from m frames to 2m, 4m and so on. Level buffers are
        // written from their start, so m must not exceed preparedFrames.
        if (rate >= 4)
            stages.x4.Process(upChannelPtrs[0][c], upChannelPtrs[1][c], 2 * m);
        if (rate >= 8)
            stages.x8.Process(upChannelPtrs[1][c], upChannelPtrs[2][c], 4 * m);
        if (rate >= 16)
            stages.x16.Process(upChannelPtrs[2][c], upChannelPtrs[3][c], 8 * m);
    }
}

void PolyphaseOversampler::Downsample(double** outputs, int offset, int m, int nOut)
{
    for (int c = 0; c < nOut; ++c)
    {
        DownStages& stages = downStages[c];
        // Stages run from the top level down, the reverse of Upsample, each halving the length
        // until x2 writes m frames at the host offset.
        if (rate >= 16)
            stages.x16.Process(downChannelPtrs[3][c], downChannelPtrs[2][c], 8 * m);
        if (rate >= 8)
            stages.x8.Process(downChannelPtrs[2][c], downChannelPtrs[1][c], 4 * m);
        if (rate >= 4)
            stages.x4.Process(downChannelPtrs[1][c], downChannelPtrs[0][c], 2 * m);
        stages.x2.Process(downChannelPtrs[0][c], outputs[c] + offset, m);
    }
}

void PolyphaseOversampler::PointChunks(int chunk, int m, int nIn, int nOut)
{
    const int level = factor - 1;
    // For example, chunk 2 with m of 32 starts at sample 64 of the top level.
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(chunk) * m;
    for (std::size_t c = 0; c < chunkInPtrs.size(); ++c)
    {
        const int channel = static_cast<int>(c);
        // Every channel past nIn reads the same silent buffer, and every channel past nOut writes
        // into the same discard buffer.
        chunkInPtrs[c] = channel < nIn ? upChannelPtrs[level][c] + start : silentInput.data();
        chunkOutPtrs[c] = channel < nOut ? downChannelPtrs[level][c] + start : discardedOutput.data();
    }
    // A callback may have written into the silent input of the last chunk.
    if (nIn < static_cast<int>(chunkInPtrs.size()))
        std::fill_n(silentInput.begin(), m, 0.0);
}
