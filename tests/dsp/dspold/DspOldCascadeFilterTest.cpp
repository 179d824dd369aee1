#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dspold/DspOldBiquadHighShelf.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldCpuFeatures.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

namespace {

std::vector<double> Ramp(size_t length, double start)
{
    std::vector<double> samples(length);
    for (size_t n = 0; n < length; ++n)
        samples[n] = start + 0.01 * static_cast<double>(n);
    return samples;
}

// Forces the processor flag for one test and puts it back afterwards.
class ScopedSse3 {
public:
    explicit ScopedSse3(bool on) : saved(DspOld::HasSse3) { DspOld::HasSse3 = on; }
    ~ScopedSse3() { DspOld::HasSse3 = saved; }

private:
    bool saved;
};

#if defined(__x86_64__) || defined(__i386__)
TEST(DspOldCpuFeatures, Sse3FlagMatchesProcessor)
{
    __builtin_cpu_init();
    EXPECT_EQ(DspOld::HasSse3, __builtin_cpu_supports("sse3") != 0);
}
#endif

// Frames 0, no stages and no channels leave samples and histories alone.
TEST(DspOldCascadeFilter, DegenerateCallsChangeNothing)
{
    struct Case {
        const char* name;
        size_t frames;
        int numStages;
        int numChannels;
    };
    const Case cases[] = {
        {"frames 0", 0, 1, 1},
        {"no stages", 64, 0, 1},
        {"no channels", 64, 1, 0},
        {"frames 0, two channels", 0, 1, 2},
    };
    for (const Case& c : cases) {
        DspOld::BiquadPeak<2> filter;
        filter.Setup(0.1, 6.0, 1.0);
        filter.numStages = c.numStages;
        filter.numChannels = c.numChannels;
        const std::vector<double> input = Ramp(128, 0.5);
        std::vector<double> samples = input;
        filter.Process(c.frames, samples.data(), 0);
        EXPECT_EQ(samples, input) << c.name;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(filter.history[i], 0.0) << c.name;
    }
}

// Interleaved channels with gaps are filtered as if each channel ran alone,
// and the gap samples are not touched.
TEST(DspOldCascadeFilter, InterleavedChannelsWithSkipMatchSingleChannels)
{
    constexpr int kChannels = 3;
    constexpr int kSkip = 2;
    constexpr size_t kFrames = 200;
    DspOld::BiquadPeak<kChannels> multi;
    multi.Setup(0.05, -8.0, 2.0);
    std::vector<double> interleaved((kChannels + kSkip) * kFrames);
    for (size_t n = 0; n < interleaved.size(); ++n)
        interleaved[n] = std::sin(0.37 * static_cast<double>(n));
    const std::vector<double> input = interleaved;
    multi.Process(kFrames, interleaved.data(), kSkip);

    for (int c = 0; c < kChannels; ++c) {
        DspOld::BiquadPeak<1> single;
        single.Setup(0.05, -8.0, 2.0);
        std::vector<double> channel(kFrames);
        for (size_t i = 0; i < kFrames; ++i)
            channel[i] = input[i * (kChannels + kSkip) + c];
        single.Process(kFrames, channel.data(), 0);
        for (size_t i = 0; i < kFrames; ++i)
            ASSERT_EQ(interleaved[i * (kChannels + kSkip) + c], channel[i]) << "channel " << c << " frame " << i;
    }
    for (size_t i = 0; i < kFrames; ++i)
        for (int g = kChannels; g < kChannels + kSkip; ++g)
            ASSERT_EQ(interleaved[i * (kChannels + kSkip) + g], input[i * (kChannels + kSkip) + g]);
}

// Without SSE3 a two-channel filter runs the plain path like any other.
TEST(DspOldCascadeFilter, TwoChannelsWithoutSse3UsePlainPath)
{
    ScopedSse3 off(false);
    DspOld::BiquadHighShelf<2> pair;
    pair.Setup(0.1, 3.0, 0.7);
    std::vector<double> frames(2 * 100);
    for (size_t n = 0; n < frames.size(); ++n)
        frames[n] = std::cos(0.21 * static_cast<double>(n));
    const std::vector<double> input = frames;
    pair.Process(100, frames.data(), 0);
    DspOld::BiquadHighShelf<1> single;
    single.Setup(0.1, 3.0, 0.7);
    std::vector<double> left(100);
    for (size_t i = 0; i < 100; ++i)
        left[i] = input[2 * i];
    single.Process(100, left.data(), 0);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(frames[2 * i], left[i]) << i;
}

// The gliding path starts from the ramp (zero after construction) and
// reaches the designed coefficients by the end of the call: the first frame
// runs with 1/frames of them. Once there, it filters as designed.
TEST(DspOldCascadeFilter, TwoChannelPathGlidesIntoDesign)
{
    ScopedSse3 on(true);
    constexpr size_t kFrames = 256;
    DspOld::BiquadHighShelf<2> pair;
    pair.Setup(0.1, 3.0, 0.7);
    const DspOld::Stage designed = pair.stages[0];

    std::vector<double> frames(2 * kFrames, 0.0);
    frames[0] = 1.0;
    frames[1] = 0.5;
    pair.Process(kFrames, frames.data(), 7);
    const double firstGain = designed.ff0 / static_cast<double>(kFrames);
    EXPECT_NEAR(frames[0], firstGain * (1.0 + 1e-18 + 1e-25), 1e-15);
    EXPECT_NEAR(frames[1], firstGain * (0.5 + 1e-18 + 1e-25), 1e-15);
    const double target[5] = {designed.fb1, designed.fb2, designed.ff0, designed.ff1, designed.ff2};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(pair.stages[0].ramp[k], target[k], 1e-12) << k;

    // A sine on each channel, settled: gain and phase of the design.
    const double f = 0.3;
    const std::complex<double> expected = pair.Response(2.0 * kPi * f);
    constexpr size_t kSine = 4096;
    std::vector<double> sine(2 * kSine);
    for (size_t i = 0; i < kSine; ++i) {
        sine[2 * i] = std::sin(2.0 * kPi * f * static_cast<double>(i));
        sine[2 * i + 1] = -sine[2 * i];
    }
    pair.Process(kSine, sine.data(), 0);
    const size_t last = kSine - 1;
    const double phase = 2.0 * kPi * f * static_cast<double>(last);
    const double settled = std::abs(expected) * std::sin(phase + std::arg(expected));
    EXPECT_NEAR(sine[2 * last], settled, 1e-9);
    EXPECT_NEAR(sine[2 * last + 1], -settled, 1e-9);
}

// A redesign that leaves fb1 as it was still glides to the new numerator.
TEST(DspOldCascadeFilter, TwoChannelPathGlidesWhenOnlyNumeratorChanges)
{
    ScopedSse3 on(true);
    DspOld::BiquadHighShelf<2> pair;
    DspOld::Stage& stage = pair.stages[0];
    stage = {0.5, -0.25, 1.0, 0.2, 0.1, {0.5, -0.25, 1.0, 0.2, 0.1}};
    stage.ff0 = 2.0;
    std::vector<double> frames(2 * 64, 0.0);
    pair.Process(64, frames.data(), 0);
    EXPECT_NEAR(stage.ramp[2], 2.0, 1e-12);
    EXPECT_EQ(stage.ramp[0], 0.5);
}

} // namespace
