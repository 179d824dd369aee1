/*
 * Oversamples blocks through a cascade of half-band stages. Upsample runs each channel's 2x stage
 * from the caller's inputs into level 0, and each further stage from one level into the next.
 * Downsample walks the levels back down into the caller's outputs, and PointChunks hands out
 * per-channel pointers into the level at the current rate. Each level buffer stores the channels
 * back to back, with one pointer table per level. Setting a new factor or preparing buffers clears
 * every stage's state, while GrowBuffers only enlarges the buffers.
 */
#include "dsp/oversampling/PolyphaseOversampler.h"

namespace
{
OversamplingFactor ValidFactor(OversamplingFactor factor, OversamplingFactor maxFactor = kFactor16x)
{
    // Factors are exponents (the rate is 1 << factor), so clamping keeps the rate between 1 and 1
    // << maxFactor.
    return std::clamp(factor, kFactorNone, maxFactor);
}

template <typename StageSet>
void ClearStages(std::vector<StageSet>& sets)
{
    for (StageSet& stages : sets)
    {
        stages.x2.Clear();
        stages.x4.Clear();
        stages.x8.Clear();
        stages.x16.Clear();
    }
}

// Runs n steps of one level of the cascade (the stage `member` of every
// channel's set) from in[c] + inOffset to out[c] + outOffset. Channels go
// through in pairs, whose independent filter chains interleave far better
// than one channel after the other.
template <typename StageSet, typename Stage>
void RunLevel(std::vector<StageSet>& sets, Stage StageSet::*member, double* const* in, int inOffset,
              double* const* out, int outOffset, int n, int channels)
{
    int c = 0;
    // The loop stops before a lone last channel. Five channels run as the pairs (0, 1) and (2, 3),
    // then channel 4 alone, and zero channels run nothing.
    for (; c + 1 < channels; c += 2)
        Stage::ProcessPair(sets[c].*member, in[c] + inOffset, out[c] + outOffset, sets[c + 1].*member,
                           in[c + 1] + inOffset, out[c + 1] + outOffset, n);
    if (c < channels)
        (sets[c].*member).Process(in[c] + inOffset, out[c] + outOffset, n);
}
}

PolyphaseOversampler::PolyphaseOversampler(OversamplingFactor factor, bool blockProcessing, int nInChannels,
                                           int nOutChannels, OversamplingFactor maxFactor)
    : maxFactor(ValidFactor(maxFactor))
    , factor(ValidFactor(factor, this->maxFactor))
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
    newFactor = ValidFactor(newFactor, maxFactor);
    if (newFactor == factor)
        return;
    factor = newFactor;
    rate = 1 << factor;
    // A new factor clears every stage and resizes to the default block, dropping any larger size
    // GrowBuffers had reached.
    PrepareBuffers(kDefaultBlockSize);
}

void PolyphaseOversampler::SizeBuffers(int blockSize)
{
    // Without block processing one frame is prepared, and a block size of 0 or less also prepares
    // one.
    preparedFrames = blockProcessing ? std::max(blockSize, 1) : 1;
    // All maxFactor levels are sized, whatever the current factor is.
    for (int level = 0; level < maxFactor; ++level)
    {
        // Level L holds 2^(L+1) samples per frame, so 512 frames give 1024 samples per channel at
        // level 0 and 8192 at level 3.
        const std::size_t channelLength = static_cast<std::size_t>(preparedFrames) << (level + 1);
        upBuffers[level].resize(channelLength * numInChannels);
        downBuffers[level].resize(channelLength * numOutChannels);
        // The pointers are rebuilt after every resize because the storage may have moved.
        upChannelPtrs[level].clear();
        downChannelPtrs[level].clear();
        for (int c = 0; c < numInChannels; ++c)
            upChannelPtrs[level].push_back(upBuffers[level].data() + c * channelLength);
        for (int c = 0; c < numOutChannels; ++c)
            downChannelPtrs[level].push_back(downBuffers[level].data() + c * channelLength);
    }
    silentInput.assign(static_cast<std::size_t>(preparedFrames), 0.0);
    discardedOutput.assign(static_cast<std::size_t>(preparedFrames), 0.0);
}

void PolyphaseOversampler::PrepareBuffers(int blockSize)
{
    SizeBuffers(blockSize);
    ClearStates();
}

void PolyphaseOversampler::GrowBuffers(int blockSize)
{
    // Unlike PrepareBuffers, this only ever enlarges the buffers and keeps the filter states.
    if (blockProcessing && blockSize > preparedFrames)
        SizeBuffers(blockSize);
}

void PolyphaseOversampler::ClearStates()
{
    ClearStages(upStages);
    ClearStages(downStages);
}

void PolyphaseOversampler::Upsample(double** inputs, int offset, int m, int nIn)
{
    // m frames at the base rate become 2m samples at level 0. Each further stage takes the
    // previous level's sample count as its step count and doubles it, up to the current rate.
    RunLevel(upStages, &UpStages::x2, inputs, offset, upChannelPtrs[0].data(), 0, m, nIn);
    if (rate >= 4)
        RunLevel(upStages, &UpStages::x4, upChannelPtrs[0].data(), 0, upChannelPtrs[1].data(), 0, 2 * m, nIn);
    if (rate >= 8)
        RunLevel(upStages, &UpStages::x8, upChannelPtrs[1].data(), 0, upChannelPtrs[2].data(), 0, 4 * m, nIn);
    if (rate >= 16)
        RunLevel(upStages, &UpStages::x16, upChannelPtrs[2].data(), 0, upChannelPtrs[3].data(), 0, 8 * m, nIn);
}

void PolyphaseOversampler::Downsample(double** outputs, int offset, int m, int nOut)
{
    // Each stage is named by its high rate and given its output count.
    if (rate >= 16)
        RunLevel(downStages, &DownStages::x16, downChannelPtrs[3].data(), 0, downChannelPtrs[2].data(), 0, 8 * m, nOut);
    if (rate >= 8)
        RunLevel(downStages, &DownStages::x8, downChannelPtrs[2].data(), 0, downChannelPtrs[1].data(), 0, 4 * m, nOut);
    if (rate >= 4)
        RunLevel(downStages, &DownStages::x4, downChannelPtrs[1].data(), 0, downChannelPtrs[0].data(), 0, 2 * m, nOut);
    // The last stage writes m frames into the caller's outputs at offset, mirroring the first read
    // in Upsample.
    RunLevel(downStages, &DownStages::x2, downChannelPtrs[0].data(), 0, outputs, offset, m, nOut);
}

void PolyphaseOversampler::PointChunks(int chunk, int m, int nIn, int nOut)
{
    // This is the level at the current rate, and start counts samples within it, so chunk 2 with m
    // = 64 begins at sample 128.
    const int level = factor - 1;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(chunk) * m;
    for (std::size_t c = 0; c < chunkInPtrs.size(); ++c)
    {
        const int channel = static_cast<int>(c);
        // Input channels beyond nIn all share the one silent buffer, and output channels beyond
        // nOut all write into the one discard buffer.
        chunkInPtrs[c] = channel < nIn ? upChannelPtrs[level][c] + start : silentInput.data();
        chunkOutPtrs[c] = channel < nOut ? downChannelPtrs[level][c] + start : discardedOutput.data();
    }
    // A callback may have written into the silent input of the last chunk.
    if (nIn < static_cast<int>(chunkInPtrs.size()))
        std::fill_n(silentInput.begin(), m, 0.0);
}
