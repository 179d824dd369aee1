#include "tests/ChannelBlock.h"
#include "tests/TestSignals.h"

#include "dsp/dynamics/SimpleLimiter.h"
#include "host/allocations/AllocationCounter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr double kOffset = 1e-15;

using Block = ChannelBlock;

void ProcessBlock(Limiter& limiter, Block& block)
{
    auto pointers = ChannelPointers(block);
    limiter.Process(pointers.data(), static_cast<int>(block.at(0).size()));
}

struct LimiterSettings
{
    double inputGainDb = 0.0;
    double thresholdDb = 0.0;
    double releaseMs = 50.0;
};

void Configure(SimpleLimiter& limiter, const LimiterSettings& settings, int channels)
{
    limiter.SetSampleRate(kRate);
    limiter.SetReleaseMs(settings.releaseMs);
    limiter.SetInputGainDb(settings.inputGainDb);
    limiter.SetThresholdDb(settings.thresholdDb);
    limiter.SetChannels(channels);
}

// What the limiter should give, worked out from the limiting law: every frame
// is raised by the input gain, measured by a meter of our own (one frame per
// call, the larger of the reported true and sample peak), followed by an
// envelope with instant attack and a release that falls 60 dB in releaseMs,
// and scaled by threshold / envelope while the envelope is above threshold.
class ReferenceLimiter
{
public:
    ReferenceLimiter(const LimiterSettings& settings, int channels, double releaseCoefficient)
        : meter(ebur128_init(static_cast<unsigned>(channels), kRate, EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM))
        , inputGain(std::pow(10.0, settings.inputGainDb / 20.0))
        , threshold(std::pow(10.0, settings.thresholdDb / 20.0))
        , release(releaseCoefficient)
    {
    }
    ReferenceLimiter(const LimiterSettings& settings, int channels)
        : ReferenceLimiter(settings, channels, std::pow(0.001, 1.0 / (kRate * settings.releaseMs / 1000.0)))
    {
    }
    ~ReferenceLimiter() { ebur128_destroy(&meter); }

    Block Apply(const Block& input, double offset)
    {
        Block output = input;
        std::vector<double> frame(input.size());
        for (std::size_t i = 0; i < input[0].size(); ++i)
        {
            for (std::size_t c = 0; c < input.size(); ++c)
                frame[c] = (input[c][i] + offset) * inputGain;
            ebur128_add_frames_double(meter, frame.data(), 1);
            double reading = 0.0;
            for (unsigned c = 0; c < input.size(); ++c)
            {
                double peak = 0.0;
                ebur128_prev_true_peak(meter, c, &peak);
                reading = std::max(reading, peak);
            }
            envelope = reading > envelope ? reading : (1.0 - release) * reading + release * envelope;
            readings.push_back(reading);
            const double gain = envelope > threshold ? threshold / envelope : 1.0;
            for (std::size_t c = 0; c < input.size(); ++c)
                output[c][i] = frame[c] * gain;
        }
        return output;
    }

    std::vector<double> readings;

private:
    ebur128_state* meter;
    double inputGain;
    double threshold;
    double release;
    double envelope = 0.0;
};

void ExpectBlocksNear(const Block& actual, const Block& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c)
        for (std::size_t i = 0; i < actual[c].size(); ++i)
            ASSERT_NEAR(actual[c][i], expected[c][i], tolerance) << "channel " << c << " frame " << i;
}

Block Impulse(int channels, int frames, int at, double height)
{
    Block block(channels, std::vector<double>(frames, 0.0));
    block[0][at] = height;
    return block;
}

Block Sine(int channels, int frames, double amplitude, double hz)
{
    Block block(channels, std::vector<double>(frames));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            block[c][i] = amplitude * std::sin(2.0 * kPi * hz * i / kRate + c);
    return block;
}

// A constant 1.5 that drops to 0.5: the envelope has to release from 1.5.
Block StepDown(int frames, int at)
{
    Block block(1, std::vector<double>(frames, 1.5));
    std::fill(block[0].begin() + at, block[0].end(), 0.5);
    return block;
}

struct LimitingCase
{
    std::string name;
    LimiterSettings settings;
    std::function<Block()> input;
};

class LimitingLaw : public testing::TestWithParam<LimitingCase>
{
};

TEST_P(LimitingLaw, FollowsTheEnvelopeOfTheMeasuredTruePeak)
{
    const LimitingCase& param = GetParam();
    SimpleLimiter limiter;
    Block first = param.input();
    const int channels = static_cast<int>(first.size());
    Configure(limiter, param.settings, channels);
    ReferenceLimiter reference(param.settings, channels);

    // Two blocks, so the second carries the first's envelope and the other offset sign.
    Block second = first;
    const Block expectedFirst = reference.Apply(first, -kOffset);
    const Block expectedSecond = reference.Apply(second, +kOffset);
    ProcessBlock(limiter, first);
    ProcessBlock(limiter, second);
    ExpectBlocksNear(first, expectedFirst, 1e-12);
    ExpectBlocksNear(second, expectedSecond, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Limiter, LimitingLaw,
    testing::Values(LimitingCase{"ImpulseAboveThreshold", {}, [] { return Impulse(2, 300, 10, 1.5); }},
                    LimitingCase{"LoudStereoSine", {3.0, 0.0, 50.0}, [] { return Sine(2, 2000, 0.9, 997.0); }},
                    LimitingCase{"LoudSixChannelSine", {3.0, 0.0, 50.0}, [] { return Sine(6, 2000, 0.9, 997.0); }},
                    LimitingCase{"QuietSineUntouched", {3.0, 0.0, 50.0}, [] { return Sine(2, 2000, 0.3, 440.0); }},
                    LimitingCase{"LowThresholdFastRelease", {0.0, -6.0, 5.0}, [] { return Sine(1, 2000, 0.8, 3000.0); }},
                    LimitingCase{"ReleaseAfterStep", {}, [] { return StepDown(3000, 1000); }}),
    [](const auto& info) { return info.param.name; });

TEST(Limiter, FrameReadingOneAndAHalfIsScaledToTheThreshold)
{
    SimpleLimiter limiter;
    Configure(limiter, {}, 1);
    ReferenceLimiter reference({}, 1);
    Block block = Impulse(1, 64, 10, 1.5);
    reference.Apply(block, -kOffset);
    ASSERT_NEAR(reference.readings[10], 1.5, 1e-12);

    ProcessBlock(limiter, block);
    EXPECT_NEAR(block[0][10], 1.0, 1e-15);
}

TEST(Limiter, GainRecoversWithinTheReleaseTime)
{
    // After the drop from 1.5 to 0.5 the readings overshoot once (the
    // interpolated step rings) and then settle at a floor. From the overshoot
    // the envelope falls as floor + (overshoot - floor) c^k, with c^k = 0.001
    // after the 50 ms release, and the gain is back at unity once that
    // reaches 1.0.
    SimpleLimiter limiter;
    Configure(limiter, {}, 1);
    constexpr int kDrop = 1000;
    Block block = StepDown(3000, kDrop);
    ReferenceLimiter reference({}, 1);
    reference.Apply(block, -kOffset);
    const auto overshoot = std::max_element(reference.readings.begin() + kDrop, reference.readings.end());
    const double floor = reference.readings.back();
    const double framesPerNeper = kRate * 0.050 / std::log(1000.0);
    const double expectedUnity = static_cast<double>(overshoot - reference.readings.begin()) +
                                 framesPerNeper * std::log((*overshoot - floor) / (1.0 - floor));

    ProcessBlock(limiter, block);
    int unityFrame = -1;
    for (int i = kDrop; i < 3000 && unityFrame < 0; ++i)
        if (block[0][i] == (0.5 - kOffset))
            unityFrame = i;
    EXPECT_NEAR(unityFrame, expectedUnity, 2.0);
    // Just before it, the frame is still scaled by 1 / envelope.
    EXPECT_LT(block[0][unityFrame - 2], 0.5 - kOffset - 1e-6);
}

TEST(Limiter, OffsetsAlternateInSignFromBlockToBlock)
{
    SimpleLimiter limiter;
    Configure(limiter, {}, 2);
    for (double expected : {-kOffset, kOffset, -kOffset, kOffset})
    {
        Block block(2, std::vector<double>(16, 0.0));
        ProcessBlock(limiter, block);
        for (const auto& channel : block)
            for (double sample : channel)
                ASSERT_EQ(sample, expected);
    }
}

struct PassThroughCase
{
    std::string name;
    std::function<void(SimpleLimiter&)> setUp;
};

class PassThrough : public testing::TestWithParam<PassThroughCase>
{
};

TEST_P(PassThrough, LeavesTheBlockUnchanged)
{
    SimpleLimiter limiter;
    limiter.SetSampleRate(kRate);
    limiter.SetReleaseMs(50.0);
    limiter.SetInputGainDb(3.0);
    GetParam().setUp(limiter);

    const Block original = Sine(2, 256, 1.2, 1000.0);
    Block block = original;
    ProcessBlock(limiter, block);
    EXPECT_EQ(block, original);
}

INSTANTIATE_TEST_SUITE_P(
    Limiter, PassThrough,
    testing::Values(PassThroughCase{"ChannelsNeverSet", [](SimpleLimiter&) {}},
                    PassThroughCase{"NoChannels", [](SimpleLimiter& l) { l.SetChannels(0); }},
                    PassThroughCase{"MoreChannelsThanAFrameHolds", [](SimpleLimiter& l) { l.SetChannels(9); }},
                    PassThroughCase{"MoreChannelsThanTheLibraryTakes", [](SimpleLimiter& l) { l.SetChannels(65); }},
                    PassThroughCase{"RateBelowTheLibrarysRange",
                                    [](SimpleLimiter& l) {
                                        l.SetChannels(2);
                                        l.SetSampleRate(8);
                                    }}),
    [](const auto& info) { return info.param.name; });

TEST(Limiter, PassedBlocksDoNotFlipTheOffset)
{
    SimpleLimiter limiter;
    limiter.SetSampleRate(kRate);
    Block passed(1, std::vector<double>(8, 0.0));
    ProcessBlock(limiter, passed);
    limiter.SetChannels(1);

    Block block(1, std::vector<double>(8, 0.0));
    ProcessBlock(limiter, block);
    EXPECT_EQ(block[0][0], -kOffset);
}

TEST(Limiter, ReleaseBeforeTheRateGivesAZeroCoefficient)
{
    // The base class's rate setter creates the meter but leaves the rate the
    // release is computed from at 0.
    SimpleLimiter limiter;
    limiter.SetReleaseMs(50.0);
    limiter.Limiter::SetSampleRate(kRate);
    limiter.SetChannels(1);
    ReferenceLimiter reference({}, 1, 0.0);

    Block block = StepDown(400, 100);
    const Block expected = reference.Apply(block, -kOffset);
    ProcessBlock(limiter, block);
    ExpectBlocksNear(block, expected, 1e-12);
    // Without release the gain is back at unity as soon as the readings are.
    EXPECT_NEAR(block[0][150], 0.5 - kOffset, 1e-12);
}

// States prepared off the audio thread are taken over at the block after a
// change of rate or channel count, with no heap call in Process; each starts
// its measurement afresh, so the limiter gives what one that made its state
// on the spot gives. Coming back to settings before they were prepared again
// takes up their last state, still without a heap call.
TEST(Limiter, PreparedStatesAreHandedOverWithoutHeapCalls)
{
    if (!CountedAllocations::Available())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    SimpleLimiter prepared;
    SimpleLimiter onTheSpot;
    const int rates[] = {kRate, 2 * kRate};
    prepared.PrepareStates(rates, 2);
    Configure(prepared, {3.0, 0.0, 50.0}, 2);
    Configure(onTheSpot, {3.0, 0.0, 50.0}, 2);

    struct Change
    {
        int rate;
        int channels;
        bool fresh; // false: back to settings whose fresh state is used up
    };
    for (const Change& change : {Change{kRate, 2, true}, Change{2 * kRate, 2, true}, Change{2 * kRate, 1, true},
                                 Change{kRate, 1, true}, Change{2 * kRate, 2, false}, Change{kRate, 2, false}})
    {
        SCOPED_TRACE(testing::Message() << change.rate << " Hz, " << change.channels << " channels");
        for (SimpleLimiter* limiter : {&prepared, &onTheSpot})
        {
            limiter->SetSampleRate(change.rate);
            limiter->SetChannels(change.channels);
        }
        Block expected = Sine(change.channels, 256, 1.2, 1000.0);
        Block actual = expected;
        ProcessBlock(onTheSpot, expected);
        auto pointers = ChannelPointers(actual);
        const CountedAllocations counted;
        prepared.Process(pointers.data(), static_cast<int>(actual[0].size()));
        EXPECT_EQ(counted.Count(), 0);
        if (change.fresh)
        {
            EXPECT_EQ(actual, expected);
        }
    }
}

// Settings that nobody prepared are still served, by a state made on the spot.
TEST(Limiter, UnpreparedSettingsMakeTheirStateInProcess)
{
    SimpleLimiter limiter;
    const int rates[] = {kRate};
    limiter.PrepareStates(rates, 1);
    Configure(limiter, {}, 2);
    ReferenceLimiter reference({}, 2);
    Block block = Sine(2, 256, 1.5, 1000.0);
    const Block expected = reference.Apply(block, -kOffset);
    ProcessBlock(limiter, block);
    ExpectBlocksNear(block, expected, 1e-12);
}

TEST(Limiter, SettingsFromAnotherThreadNeverBlockProcessing)
{
    SimpleLimiter limiter;
    Configure(limiter, {3.0, 0.0, 50.0}, 2);
    std::atomic<bool> done{false};
    std::thread settings([&] {
        while (!done.load())
            limiter.SetChannels(2);
    });
    for (int blockIndex = 0; blockIndex < 200; ++blockIndex)
    {
        Block block = Sine(2, 128, 0.9, 1000.0);
        ProcessBlock(limiter, block);
        for (const auto& channel : block)
            for (double sample : channel)
                ASSERT_LE(std::fabs(sample), 1.5);
    }
    done.store(true);
    settings.join();
}
}

namespace
{
struct RestartCase
{
    const char* label;
    double poison;
    int rate;
};

constexpr RestartCase kRestartCases[] = {
    {"+inf at 48 kHz", INFINITY, 48000},
    {"-inf at 48 kHz", -INFINITY, 48000},
    {"NaN at 48 kHz", NAN, 48000},
    {"+inf at 96 kHz", INFINITY, 96000},
    {"+inf at 192 kHz", INFINITY, 192000},
};

// After a block that was not finite, RestartFromSilence leaves the limiter
// as a fresh one: for a second of loud blocks its output matches that of a
// limiter that only ever heard silence (within the meter's 1e-15 offset,
// which the fresh one heard and the restarted one did not).
TEST(Limiter, RestartFromSilenceForgetsABlockThatWasNotFinite)
{
    for (const RestartCase& c : kRestartCases)
    {
        SCOPED_TRACE(c.label);
        SimpleLimiter restarted, fresh;
        for (SimpleLimiter* limiter : {&restarted, &fresh})
        {
            limiter->SetSampleRate(c.rate);
            limiter->SetReleaseMs(50.0);
            limiter->SetInputGainDb(3.0);
            limiter->SetThresholdDb(0.0);
            limiter->SetChannels(2);
        }
        Block loud = Sine(2, 512, 0.9, 1000.0);
        Block poisoned = loud;
        poisoned[1][511] = c.poison; // the last frame: still in the interpolator
        ProcessBlock(restarted, loud);
        ProcessBlock(restarted, poisoned);
        restarted.RestartFromSilence();
        // Two blocks each, so both offsets have the same sign.
        for (int block = 0; block < 2; ++block)
        {
            Block silence(2, std::vector<double>(512, 0.0));
            ProcessBlock(fresh, silence);
        }
        for (int block = 0; block * 512 < c.rate; ++block)
        {
            Block a = Sine(2, 512, 0.9, 1000.0);
            Block b = a;
            ProcessBlock(restarted, a);
            ProcessBlock(fresh, b);
            ExpectBlocksNear(a, b, 1e-12);
            if (HasFailure())
                return;
        }
    }
}
} // namespace
