/*
 * Tests how the cassette processor filters a stereo block and adds hiss, checking its output
 * against the per-tape models run alone and against a fresh hiss sequence read from its start.
 * Each test builds a processor, sets its sample rate and then selects a tape, the order the
 * fixture also follows, before passing blocks through it. One hiss sequence is shared across
 * channels and blocks, so expected values are indexed by how many samples each processed channel
 * has consumed so far. Other tests pin down which settings change the output: out-of-range tape
 * types, hiss on or off, channel counts, and designing again at a new rate.
 */
#include "dsp/tape/CassetteFreqResponseProcessor.h"
#include "tests/TestSignals.h"
#include "tests/dsp/common/HissSequence.h"
#include "tests/dsp/SameBits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using test_signals::Noise;

namespace
{
// The first `count` values of the hiss sequence at `level`.
std::vector<double> ReferenceHiss(size_t count, double level)
{
    // A fresh sequence on each call, so the values always begin at the sequence's first value; the
    // tests rely on a new processor's hiss beginning there too.
    hiss_test::HissSequence sequence;
    std::vector<double> values;
    for (size_t k = 0; k < count; ++k)
        values.push_back(sequence.Next(level));
    return values;
}

// A stereo block of caller-owned channels.
struct StereoBlock
{
    // Both channels are filled with the same value; the default zero gives the silent input the
    // hiss tests use.
    explicit StereoBlock(size_t n, double value = 0.0) : left(n, value), right(n, value) {}
    StereoBlock(std::vector<double> l, std::vector<double> r) : left(std::move(l)), right(std::move(r)) {}

    // The block length is taken from left alone, so right must hold at least as many samples; both
    // vectors are changed in place.
    void RunThrough(CassetteFreqResponseProcessor& processor)
    {
        double* channels[] = {left.data(), right.data()};
        processor.Process(channels, static_cast<int>(left.size()));
    }

    std::vector<double> left;
    std::vector<double> right;
};

struct ProcessorFixture : testing::Test
{
    // Every fixture test starts from a processor at 48000 Hz with tape type 0 at low speed, before
    // any channel count or hiss setting is made.
    ProcessorFixture()
    {
        processor.SetSampleRate(48000);
        processor.SelectTape(0, false);
    }

    CassetteFreqResponseProcessor processor;
};

// With silence in, the filters contribute only their denormal offsets, far
// below any hiss value.
constexpr double kSilenceResidue = 1e-18;

struct SelectionCase
{
    int tapeType;
    bool highSpeed;
    double hissLevel;
};

TEST(CassetteFreqResponseProcessor, EachSelectionAddsItsModelsHiss)
{
    const SelectionCase cases[] = {
        {0, false, 0.00158489}, {0, true, 0.00158489}, {1, false, 0.00158489},
        {1, true, 0.00562341},  {2, false, 0.01},      {2, true, 0.01},
    };
    // A new processor per case keeps the hiss sequence at its start, so with one channel and a
    // silent block of 4, left sample k is hiss value k at that selection's level.
    for (const SelectionCase& selection : cases)
    {
        CassetteFreqResponseProcessor processor;
        processor.SetSampleRate(48000);
        processor.SelectTape(selection.tapeType, selection.highSpeed);
        processor.SetChannels(1);
        StereoBlock block(4);
        block.RunThrough(processor);
        const std::vector<double> expected = ReferenceHiss(4, selection.hissLevel);
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(block.left[k], expected[k], kSilenceResidue)
                << "type " << selection.tapeType << ", high speed " << selection.highSpeed;
    }
}

// Block lengths that line up with nothing.
constexpr size_t kBlocks[] = {1, 7, 64, 512, 333, 100};

// The model run alone over the same blocks.
template <class Model>
std::vector<double> ModelAlone(int rate, std::vector<double> samples)
{
    // samples arrives by value, so the caller's vector is not changed and the processed copy is
    // returned; the one model keeps its state from slice to slice, as the processor's does.
    Model model;
    model.SetSampleRate(rate);
    size_t start = 0;
    for (const size_t n : kBlocks)
    {
        model.Process(samples.data() + start, static_cast<int>(n));
        start += n;
    }
    return samples;
}

struct StereoCase
{
    int tapeType;
    bool highSpeed;
    double hissLevel;
    // Points at ModelAlone for the model class that matches tapeType and highSpeed.
    std::vector<double> (*modelAlone)(int rate, std::vector<double> samples);
};

// A stereo block filters both channels in one pass; each channel still gets
// bit for bit its model's output alone, plus its stretch of the hiss.
TEST(CassetteFreqResponseProcessor, StereoBlocksAreEachModelAlonePlusItsHiss)
{
    const StereoCase cases[] = {
        {0, false, 0.00158489, &ModelAlone<CassetteType1LowSpeed>},
        {0, true, 0.00158489, &ModelAlone<CassetteType1HighSpeed>},
        {1, false, 0.00158489, &ModelAlone<CassetteType2LowSpeed>},
        {1, true, 0.00562341, &ModelAlone<CassetteType2HighSpeed>},
        {2, false, 0.01, &ModelAlone<CassetteType4LowSpeed>},
        {2, true, 0.01, &ModelAlone<CassetteType4HighSpeed>},
    };
    // 1017 samples, the sum of kBlocks.
    size_t total = 0;
    for (const size_t n : kBlocks)
        total += n;
    constexpr int kRate = 192000;
    for (const StereoCase& c : cases)
    {
        CassetteFreqResponseProcessor processor;
        processor.SetSampleRate(kRate);
        // SetChannels is never called here, yet both channels are expected to be filtered and to
        // get hiss.
        processor.SelectTape(c.tapeType, c.highSpeed);
        StereoBlock stereo(Noise(total, 1), Noise(total, 2));
        // Two processed channels consume the sequence, so twice the sample count is needed.
        const std::vector<double> hiss = ReferenceHiss(2 * total, c.hissLevel);
        // modelAlone copies its input, so stereo.left and stereo.right stay unfiltered for the
        // processor below.
        std::vector<double> left = c.modelAlone(kRate, stereo.left);
        std::vector<double> right = c.modelAlone(kRate, stereo.right);
        size_t start = 0;
        for (const size_t n : kBlocks)
        {
            double* channels[] = {stereo.left.data() + start, stereo.right.data() + start};
            processor.Process(channels, static_cast<int>(n));
            for (size_t k = 0; k < n; ++k)
            {
                // Per block the sequence goes to all of left first, then all of right: for the
                // block with start 1 and n 7, left takes hiss[2..8] and right hiss[9..15].
                left[start + k] += hiss[2 * start + k];
                right[start + k] += hiss[2 * start + n + k];
            }
            start += n;
        }
        EXPECT_TRUE(dsp_test::SameBits(stereo.left, left)) << "type " << c.tapeType << ", high " << c.highSpeed;
        EXPECT_TRUE(dsp_test::SameBits(stereo.right, right)) << "type " << c.tapeType << ", high " << c.highSpeed;
    }
}

struct AdvanceCase
{
    int channels;
    // Index into the hiss sequence of each channel's first value, per block.
    size_t leftStart[2];
    size_t rightStart[2];
};

TEST(CassetteFreqResponseProcessor, HissAdvancesPerProcessedChannel)
{
    constexpr size_t n = 5;
    // Marks a channel the processor must leave alone; such a channel is expected to stay exactly
    // zero.
    constexpr size_t kUntouched = SIZE_MAX;
    // With one channel, left takes n values per block; with two, each block takes 2n values,
    // left's n first, so block 1 starts left at 2n and right at 3n.
    const AdvanceCase cases[] = {
        {1, {0, n}, {kUntouched, kUntouched}},
        {2, {0, 2 * n}, {n, 3 * n}},
    };
    for (const AdvanceCase& advance : cases)
    {
        CassetteFreqResponseProcessor stream;
        stream.SetSampleRate(48000);
        stream.SelectTape(0, false);
        stream.SetChannels(advance.channels);
        const std::vector<double> hiss = ReferenceHiss(4 * n, 0.00158489);
        for (int blockIndex = 0; blockIndex < 2; ++blockIndex)
        {
            StereoBlock block(n);
            block.RunThrough(stream);
            for (size_t k = 0; k < n; ++k)
            {
                EXPECT_NEAR(block.left[k], hiss[advance.leftStart[blockIndex] + k], kSilenceResidue)
                    << advance.channels << " channels, block " << blockIndex;
                const size_t rightStart = advance.rightStart[blockIndex];
                // Exact zero is expected only for an untouched channel, since a processed silent
                // channel carries nonzero hiss.
                EXPECT_EQ(block.right[k] == 0.0, rightStart == kUntouched);
                if (rightStart != kUntouched)
                {
                    EXPECT_NEAR(block.right[k], hiss[rightStart + k], kSilenceResidue)
                        << advance.channels << " channels, block " << blockIndex;
                }
            }
        }
    }
}

TEST_F(ProcessorFixture, HissOffAddsNothingAndKeepsTheSequence)
{
    processor.SetChannels(1);
    processor.SetHissEnabled(false);
    StereoBlock quiet(8);
    quiet.RunThrough(processor);
    for (const double sample : quiet.left)
        EXPECT_LT(std::fabs(sample), kSilenceResidue);

    // The second block expects hiss from index 0, so the silent first block, run with hiss off,
    // must not have advanced the sequence.
    processor.SetHissEnabled(true);
    StereoBlock hissing(8);
    hissing.RunThrough(processor);
    const std::vector<double> hiss = ReferenceHiss(8, 0.00158489);
    for (size_t k = 0; k < hiss.size(); ++k)
        EXPECT_NEAR(hissing.left[k], hiss[k], kSilenceResidue);
}

TEST(CassetteFreqResponseProcessor, ChromeAndMetalFilterIdenticallyAtHighSpeed)
{
    // Hiss is disabled because these two selections use different hiss levels, so only the
    // filtering is compared, and exactly.
    std::vector<StereoBlock> outputs;
    for (const int tapeType : {1, 2})
    {
        CassetteFreqResponseProcessor processor;
        processor.SetSampleRate(44100);
        processor.SelectTape(tapeType, true);
        processor.SetHissEnabled(false);
        StereoBlock block(Noise(4096, 1), Noise(4096, 2));
        block.RunThrough(processor);
        outputs.push_back(block);
    }
    EXPECT_EQ(outputs[0].left, outputs[1].left);
    EXPECT_EQ(outputs[0].right, outputs[1].right);
}

TEST(CassetteFreqResponseProcessor, OtherTapeTypesKeepTheSelection)
{
    struct InvalidCase
    {
        int tapeType;
        bool highSpeed;
    };
    for (const InvalidCase invalid : {InvalidCase{3, false}, InvalidCase{3, true}, InvalidCase{-1, false},
                                      InvalidCase{-1, true}})
    {
        CassetteFreqResponseProcessor reference;
        CassetteFreqResponseProcessor changed;
        // Both processors start on tape type 2 at low speed; only one then gets the out-of-range
        // type. Hiss stays on, so equal output shows that neither the filters nor the hiss level
        // changed.
        for (CassetteFreqResponseProcessor* processor : {&reference, &changed})
        {
            processor->SetSampleRate(48000);
            processor->SelectTape(2, false);
        }
        changed.SelectTape(invalid.tapeType, invalid.highSpeed);
        StereoBlock expected(Noise(2048, 3), Noise(2048, 4));
        StereoBlock actual = expected;
        expected.RunThrough(reference);
        actual.RunThrough(changed);
        EXPECT_EQ(actual.left, expected.left) << "type " << invalid.tapeType;
        EXPECT_EQ(actual.right, expected.right) << "type " << invalid.tapeType;
    }
}

TEST(CassetteFreqResponseProcessor, RedesignKeepsTheFilterHistories)
{
    const StereoBlock first(Noise(1024, 5), Noise(1024, 6));
    const StereoBlock second(Noise(1024, 7), Noise(1024, 8));
    // Designs at firstRate, optionally runs the first block, then designs again at secondRate and
    // returns the second block's output.
    auto run = [&](int firstRate, int secondRate, bool processFirst) {
        CassetteFreqResponseProcessor processor;
        processor.SetSampleRate(firstRate);
        processor.SelectTape(0, false);
        if (processFirst)
        {
            StereoBlock block = first;
            block.RunThrough(processor);
        }
        processor.SetSampleRate(secondRate);
        StereoBlock block = second;
        block.RunThrough(processor);
        return block;
    };
    // Designing again at the same rate is seamless.
    CassetteFreqResponseProcessor uninterrupted;
    uninterrupted.SetSampleRate(48000);
    uninterrupted.SelectTape(0, false);
    StereoBlock expected = first;
    expected.RunThrough(uninterrupted);
    expected = second;
    expected.RunThrough(uninterrupted);
    // Same rate twice with the first block run: the result must equal the uninterrupted
    // processor's exactly.
    const StereoBlock redesigned = run(48000, 48000, true);
    EXPECT_EQ(redesigned.left, expected.left);
    EXPECT_EQ(redesigned.right, expected.right);

    // At a new rate the filters carry on from their histories rather than from
    // silence.
    const StereoBlock carriedOver = run(44100, 48000, true);
    // Only the first output sample is compared; it already depends on whatever state the processor
    // held when the second block began.
    const StereoBlock fromSilence = run(48000, 48000, false);
    EXPECT_NE(carriedOver.left[0], fromSilence.left[0]);
    EXPECT_NE(carriedOver.right[0], fromSilence.right[0]);
}

TEST(CassetteFreqResponseProcessor, AudioPassesUnchangedUntilATapeIsSelected)
{
    CassetteFreqResponseProcessor processor;
    processor.SetSampleRate(48000);
    // No SelectTape call, so the output must equal the input bit for bit: neither filtering nor
    // hiss is applied.
    const StereoBlock input(Noise(256, 9), Noise(256, 10));
    StereoBlock block = input;
    block.RunThrough(processor);
    EXPECT_EQ(block.left, input.left);
    EXPECT_EQ(block.right, input.right);
}

TEST_F(ProcessorFixture, ChannelCountIsLimitedToTheModelPairs)
{
    struct ChannelCase
    {
        int requested;
        bool leftChanged;
        bool rightChanged;
    };
    // The fixture's processor is reused, so each request follows the one before; -1 and 0 leave
    // both channels alone, 1 changes only left, and 3 acts as 2.
    for (const ChannelCase channels : {ChannelCase{-1, false, false}, ChannelCase{0, false, false},
                                       ChannelCase{1, true, false}, ChannelCase{2, true, true},
                                       ChannelCase{3, true, true}})
    {
        processor.SetChannels(channels.requested);
        const StereoBlock input(Noise(64, 11), Noise(64, 12));
        StereoBlock block = input;
        block.RunThrough(processor);
        EXPECT_EQ(block.left != input.left, channels.leftChanged) << channels.requested;
        EXPECT_EQ(block.right != input.right, channels.rightChanged) << channels.requested;
    }
}

// Tape type, speed and hiss change from the main thread while the audio thread
// processes. It exists for the ThreadSanitizer build, which reports a data
// race; elsewhere it only checks that every sample stays finite.
TEST_F(ProcessorFixture, SelectionAndHissMayChangeDuringProcessing)
{
    std::atomic<bool> done{false};
    // Cycles through all six selections every six changes, types 0, 1 and 2 at low speed and then
    // at high speed, and flips hiss on each change, until the audio loop sets done.
    std::thread mainThread([&] {
        for (int change = 0; !done.load(); ++change)
        {
            processor.SelectTape(change % 3, (change / 3) % 2 != 0);
            processor.SetHissEnabled(change % 2 == 0);
        }
    });
    bool allFinite = true;
    for (int blockIndex = 0; blockIndex < 2000; ++blockIndex)
    {
        // The left seed changes per block and the right stays fixed; only the left channel is
        // checked for finite values.
        StereoBlock block(Noise(64, static_cast<unsigned>(blockIndex)), Noise(64, 99));
        block.RunThrough(processor);
        for (const double sample : block.left)
            allFinite = allFinite && std::isfinite(sample);
    }
    // done is set only after all 2000 blocks, and join waits for the changing thread before the
    // fixture's processor is destroyed.
    done.store(true);
    mainThread.join();
    EXPECT_TRUE(allFinite);
}
} // namespace
