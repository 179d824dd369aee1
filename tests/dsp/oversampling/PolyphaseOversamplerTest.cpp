#include "tests/ChannelBlock.h"
#include "tests/TestSignals.h"
#include "tests/dsp/oversampling/HalfBandResponse.h"

#include "dsp/oversampling/PolyphaseOversampler.h"
#include "host/allocations/AllocationCounter.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstddef>
#include <complex>
#include <string>
#include <vector>

namespace
{
constexpr int kBlock = 64;

using Block = ChannelBlock;

void CopyChunk(double** in, double** out, int n, int channels)
{
    for (int c = 0; c < channels; ++c)
        std::copy(in[c], in[c] + n, out[c]);
}

// Runs `signal` through up-sampling, an identity callback and down-sampling,
// block by block, in place.
std::vector<double> RoundTrip(PolyphaseOversampler& oversampler, std::vector<double> signal)
{
    for (std::size_t start = 0; start + kBlock <= signal.size(); start += kBlock)
    {
        double* io[] = {signal.data() + start};
        oversampler.Process(io, io, kBlock, 1, 1, [](double** in, double** out, int n) { CopyChunk(in, out, n, 1); });
    }
    return signal;
}

const std::vector<std::vector<double>>& StageTables()
{
    static const std::vector<std::vector<double>> tables = {CoefficientTable<12>(), CoefficientTable<4>(),
                                                                   CoefficientTable<3>(), CoefficientTable<2>()};
    return tables;
}

// Response of the whole round trip to a tone at f (relative to the host
// rate): each level's up and down stage in series, at that level's rate. The
// down stage keeps the later sample of every pair, which moves its output one
// sample of its high rate earlier.
std::complex<double> RoundTripResponse(OversamplingFactor factor, double f)
{
    std::complex<double> response = 1.0;
    for (int level = 0; level < factor; ++level)
    {
        const double stageF = f / (2 << level);
        const std::complex<double> stage = HalfBandResponse(StageTables()[level], stageF);
        response *= stage * stage * std::polar(1.0, 2.0 * kPi * stageF);
    }
    return response;
}

// Complex amplitude of a cos(2 pi f n) + ... over a whole number of periods.
std::complex<double> ToneAmplitude(const std::vector<double>& x, std::size_t start, std::size_t length, double f)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = start; n < start + length; ++n)
        sum += x[n] * std::polar(1.0, -2.0 * kPi * f * static_cast<double>(n));
    return 2.0 * sum / static_cast<double>(length);
}

struct ToneCase
{
    std::string name;
    OversamplingFactor factor;
    double frequency;
};

class RoundTripTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P(RoundTripTone, PassesWithTheStagesResponse)
{
    const ToneCase& tone = GetParam();
    PolyphaseOversampler oversampler(tone.factor, true, 1, 1);
    oversampler.PrepareBuffers(kBlock);
    std::vector<double> signal(kBlock * 400);
    for (std::size_t n = 0; n < signal.size(); ++n)
        signal[n] = std::cos(2.0 * kPi * tone.frequency * static_cast<double>(n));
    const std::vector<double> out = RoundTrip(oversampler, signal);

    // The second half, once every stage has settled: 12800 frames, whole periods of every tone.
    const std::complex<double> measured = ToneAmplitude(out, out.size() / 2, out.size() / 2, tone.frequency);
    const std::complex<double> expected = RoundTripResponse(tone.factor, tone.frequency);
    EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-9);
    // Pass band: flat.
    EXPECT_NEAR(20.0 * std::log10(std::abs(measured)), 0.0, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Oversampler, RoundTripTone,
                         testing::Values(ToneCase{"Low2x", kFactor2x, 0.01}, ToneCase{"High2x", kFactor2x, 0.45},
                                         ToneCase{"Low4x", kFactor4x, 0.01}, ToneCase{"High4x", kFactor4x, 0.45},
                                         ToneCase{"Mid8x", kFactor8x, 0.2}, ToneCase{"Mid16x", kFactor16x, 0.2}),
                         [](const auto& info) { return info.param.name; });

class RoundTripDc : public testing::TestWithParam<OversamplingFactor>
{
};

TEST_P(RoundTripDc, ReturnsAConstantUnchanged)
{
    PolyphaseOversampler oversampler(GetParam(), true, 1, 1);
    oversampler.PrepareBuffers(kBlock);
    const std::vector<double> out = RoundTrip(oversampler, std::vector<double>(kBlock * 200, 0.7));
    EXPECT_NEAR(out.back(), 0.7, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Oversampler, RoundTripDc, testing::Values(kFactor2x, kFactor4x, kFactor8x, kFactor16x));

struct DelayCase
{
    OversamplingFactor factor;
    // In host samples.
    double expectedSamples;
};

TEST(Oversampler, LowFrequencyDelayIsTheStagesGroupDelay)
{
    const std::vector<double>& x2 = StageTables()[0];
    const std::vector<double>& x4 = StageTables()[1];
    // An up and a down stage of delay d at twice the host rate delay by
    // (2d - 1) / 2 host samples (the down stage keeps the later sample of each
    // pair); at four times the rate by (2d - 1) / 4.
    const double level2x = (2.0 * HalfBandDcDelay(x2) - 1.0) / 2.0;
    const double level4x = (2.0 * HalfBandDcDelay(x4) - 1.0) / 4.0;
    const DelayCase cases[] = {{kFactor2x, level2x}, {kFactor4x, level2x + level4x}};
    constexpr double kFrequency = 1.0 / 1280.0;
    for (const DelayCase& delay : cases)
    {
        PolyphaseOversampler oversampler(delay.factor, true, 1, 1);
        oversampler.PrepareBuffers(kBlock);
        std::vector<double> signal(kBlock * 400);
        for (std::size_t n = 0; n < signal.size(); ++n)
            signal[n] = std::cos(2.0 * kPi * kFrequency * static_cast<double>(n));
        const std::vector<double> out = RoundTrip(oversampler, signal);
        const double phase = std::arg(ToneAmplitude(out, out.size() / 2, out.size() / 2, kFrequency));
        EXPECT_NEAR(-phase / (2.0 * kPi * kFrequency), delay.expectedSamples, 1e-3) << "factor " << delay.factor;
    }
}

struct CallbackCall
{
    std::vector<double*> in;
    std::vector<double*> out;
    int frames;
    Block seen;
};

TEST(Oversampler, FourTimesCallsBackOnConsecutiveChunks)
{
    PolyphaseOversampler oversampler(kFactor4x, true, 2, 2);
    oversampler.PrepareBuffers(kBlock);
    Block block(2, std::vector<double>(kBlock));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            block[c][i] = std::sin(0.3 * i + c);
    const Block input = block;

    std::vector<CallbackCall> calls;
    auto io = ChannelPointers(block);
    oversampler.Process(io.data(), io.data(), kBlock, 2, 2, [&](double** in, double** out, int n) {
        CallbackCall call{{in[0], in[1]}, {out[0], out[1]}, n, {}};
        for (int c = 0; c < 2; ++c)
        {
            call.seen.emplace_back(in[c], in[c] + n);
            for (int i = 0; i < n; ++i)
                out[c][i] = 2.0 * in[c][i];
        }
        calls.push_back(call);
    });

    ASSERT_EQ(calls.size(), 4u);
    for (int c = 0; c < 2; ++c)
    {
        // The chunks lie end to end in the 4x buffers.
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_EQ(calls[j].frames, kBlock);
            EXPECT_EQ(calls[j].in[c], calls[0].in[c] + j * kBlock);
            EXPECT_EQ(calls[j].out[c], calls[0].out[c] + j * kBlock);
        }
        // Together they hold the input through the 2x and then the 4x up stage.
        HalfBandUpsampler<12> up2x;
        HalfBandUpsampler<4> up4x;
        std::vector<double> twice(2 * kBlock);
        std::vector<double> fourTimes(4 * kBlock);
        up2x.Process(input[c].data(), twice.data(), kBlock);
        up4x.Process(twice.data(), fourTimes.data(), 2 * kBlock);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ(calls[j].seen[c][i], fourTimes[j * kBlock + i]);

        // What the callback wrote comes back through the 4x and then the 2x down stage.
        HalfBandDownsampler<4> down4x;
        HalfBandDownsampler<12> down2x;
        for (double& sample : fourTimes)
            sample *= 2.0;
        down4x.Process(fourTimes.data(), twice.data(), 2 * kBlock);
        std::vector<double> expected(kBlock);
        down2x.Process(twice.data(), expected.data(), kBlock);
        EXPECT_EQ(block[c], expected);
    }
}

TEST(Oversampler, WithoutOversamplingTheCallbackGetsTheCallersArrays)
{
    PolyphaseOversampler oversampler(kFactorNone, true, 2, 2);
    Block inputs(2, std::vector<double>(kBlock, 0.25));
    Block outputs(2, std::vector<double>(kBlock, 0.0));
    auto in = ChannelPointers(inputs);
    auto out = ChannelPointers(outputs);
    int calls = 0;
    oversampler.Process(in.data(), out.data(), kBlock, 2, 2, [&](double** chunkIn, double** chunkOut, int n) {
        ++calls;
        EXPECT_EQ(chunkIn, in.data());
        EXPECT_EQ(chunkOut, out.data());
        EXPECT_EQ(n, kBlock);
        for (int c = 0; c < 2; ++c)
            std::fill_n(chunkOut[c], n, 0.5 + c);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outputs[0], std::vector<double>(kBlock, 0.5));
    EXPECT_EQ(outputs[1], std::vector<double>(kBlock, 1.5));
}

TEST(Oversampler, EmptyBlockStillCallsBackOncePerChunk)
{
    for (OversamplingFactor factor : {kFactorNone, kFactor2x, kFactor4x})
    {
        PolyphaseOversampler oversampler(factor, true, 2, 2);
        double left = 0.0;
        double right = 0.0;
        double* io[] = {&left, &right};
        int calls = 0;
        oversampler.Process(io, io, 0, 2, 2, [&](double**, double**, int n) {
            ++calls;
            EXPECT_EQ(n, 0);
        });
        EXPECT_EQ(calls, 1 << factor);
    }
}

// Rings the filters with a loud block, then sends silence: the output is
// exactly silent only if the stages were cleared in between.
bool StagesRestartedFromSilence(PolyphaseOversampler& oversampler, const std::function<void()>& between)
{
    std::vector<double> loud(kBlock, 1.0);
    RoundTrip(oversampler, loud);
    between();
    const std::vector<double> out = RoundTrip(oversampler, std::vector<double>(kBlock, 0.0));
    return std::all_of(out.begin(), out.end(), [](double sample) { return sample == 0.0; });
}

TEST(Oversampler, NewSettingsRestartTheFiltersAndUnchangedOnesDoNot)
{
    PolyphaseOversampler oversampler(kFactor2x, true, 1, 1);
    oversampler.PrepareBuffers(kBlock);
    EXPECT_FALSE(StagesRestartedFromSilence(oversampler, [&] { oversampler.SetFactor(kFactor2x); }));
    EXPECT_TRUE(StagesRestartedFromSilence(oversampler, [&] {
        oversampler.SetFactor(kFactor4x);
        oversampler.PrepareBuffers(kBlock);
    }));
    EXPECT_TRUE(StagesRestartedFromSilence(oversampler, [&] { oversampler.PrepareBuffers(kBlock); }));
}

TEST(Oversampler, MonoBlockThroughAStereoObjectGivesTheCallbackASilentSecondChannel)
{
    PolyphaseOversampler oversampler(kFactor2x, true, 2, 2);
    oversampler.PrepareBuffers(kBlock);
    std::vector<double> mono(kBlock, 0.5);
    std::vector<double> untouched(kBlock, 9.0);
    double* io[] = {mono.data(), untouched.data()};
    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        oversampler.Process(io, io, kBlock, 1, 1, [](double** in, double** out, int n) {
            // A careless stereo callback reads and writes both channels.
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(in[1][i], 0.0);
                out[1][i] = 7.0;
                in[1][i] = 7.0;
            }
            CopyChunk(in, out, n, 1);
        });
    }
    EXPECT_EQ(untouched, std::vector<double>(kBlock, 9.0));
}

TEST(Oversampler, BlockLongerThanPreparedIsProcessedInPieces)
{
    constexpr int kLong = 200;
    std::vector<double> signal(kLong);
    for (int i = 0; i < kLong; ++i)
        signal[i] = std::sin(0.05 * i);

    auto run = [&](int prepared) {
        PolyphaseOversampler oversampler(kFactor4x, true, 1, 1);
        oversampler.PrepareBuffers(prepared);
        std::vector<double> io = signal;
        double* channels[] = {io.data()};
        oversampler.Process(channels, channels, kLong, 1, 1,
                            [](double** in, double** out, int n) { CopyChunk(in, out, n, 1); });
        return io;
    };
    EXPECT_EQ(run(48), run(256));
}
}

namespace
{

// Heap bytes in use, as the C library counts them (small blocks and mapped ones).
std::size_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The signal buffers hold, per channel and direction, 2 + 4 + ... + 2^max
// samples per frame, and nothing for the rates above the largest factor.
TEST(Oversampler, BuffersAreSizedForTheLargestFactorInUse)
{
    if (!CountedAllocations::Available())
        GTEST_SKIP() << "sanitizer builds keep their own heap";
    constexpr int kChannels = 2;
    constexpr int kBlock = 8192;
    for (OversamplingFactor maxFactor : {kFactor2x, kFactor4x, kFactor16x})
    {
        SCOPED_TRACE(maxFactor);
        const std::size_t samplesPerFrame = (std::size_t{2} << maxFactor) - 2;
        const std::size_t buffers = 2 * kChannels * kBlock * samplesPerFrame * sizeof(double);
        const std::size_t before = HeapBytesInUse();
        PolyphaseOversampler oversampler(kFactorNone, true, kChannels, kChannels, maxFactor);
        oversampler.PrepareBuffers(kBlock);
        const std::size_t used = HeapBytesInUse() - before;
        EXPECT_GE(used, buffers);
        // The block-long silent input and discarded output, then stages,
        // pointers and the page rounding of large blocks.
        EXPECT_LT(used, buffers + 2 * kBlock * sizeof(double) + 65536);
    }
}

// A factor above the largest one is held at the largest.
TEST(Oversampler, FactorAboveTheLargestRunsAtTheLargest)
{
    PolyphaseOversampler oversampler(kFactorNone, true, 1, 1, kFactor2x);
    oversampler.SetFactor(kFactor16x);
    int calls = 0;
    std::vector<double> samples(16, 1.0);
    double* io[] = {samples.data()};
    oversampler.Process(io, io, 16, 1, 1, [&](double**, double**, int) { ++calls; });
    EXPECT_EQ(calls, 2);
}

} // namespace
