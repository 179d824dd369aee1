/*
 * Tests a multichannel saturator that scales each sample by a drive gain and can pass it through a
 * pre-emphasis shelf, a waveshaping curve and a de-emphasis shelf. It also records each block's
 * peak and smallest output/input ratio. Most tests run Saturator::Process beside
 * ReferenceSaturator, a sample-by-sample loop that reads the saturator's settings live but copies
 * its shelf stages once, so it must be built after every setter and then fed identical blocks. The
 * other tests check small-signal gain, shelf responses against closed forms, single curve values,
 * drive and measurements, channel limits, and how shelf histories carry across channel and rate
 * changes.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/Saturator.h"
#include "tests/ChannelBlock.h"
#include "tests/FilterClosedForms.h"
#include "tests/TestSignals.h"
#include "tests/dsp/SameBits.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

namespace {

// The settings every reset gives the plug-in's saturator.
void ApplyPluginSettings(Saturator& saturator, int rate)
{
    saturator.SetSampleRate(rate);
    saturator.SetCurve(kCurveErf);
    saturator.SetEmphasis(true);
    saturator.SetDriveDb(0.0);
}

// Where the curve is linear the shelves cancel, so a small signal comes out
// scaled by erf's slope at 0, 2/sqrt(pi), at every frequency.
TEST(Saturator, SmallSignalGainIsErfSlopeAtEveryFrequency)
{
    // Gain is about 1.128. At amplitude 1e-5 the shelves boost the curve's input to at most about
    // 1.4e-5. erf's cubic term then adds a relative error of about x²/3, roughly 7e-11, far inside
    // the 1e-8 tolerance.
    const double expectedGain = 2.0 / std::sqrt(kPi);
    constexpr int kRate = 48000;
    // 9600 samples, 0.2 s at 48 kHz, let the shelves' start-up transient die away before the
    // measurement window.
    constexpr int kSettle = 9600;
    // With 4800 samples, 50 Hz gives 5 cycles and 20000 Hz gives 2000. With whole cycles the sine
    // and cosine sums are orthogonal, so no energy leaks between them.
    constexpr int kWindow = 4800; // whole cycles of every probe frequency
    constexpr int kBlock = 512;
    for (double hz : {50.0, 1000.0, 4500.0, 12000.0, 20000.0}) {
        Saturator saturator;
        ApplyPluginSettings(saturator, kRate);
        saturator.SetChannels(2);
        const double amplitude = 1e-5;
        std::vector<double> left(kSettle + kWindow);
        for (size_t n = 0; n < left.size(); ++n)
            left[n] = amplitude * std::sin(2.0 * kPi * hz / kRate * static_cast<double>(n));
        std::vector<double> right = left;
        // 14400 samples make 28 full blocks of 512 and a last block of 64. This also checks that
        // state carries across block edges.
        for (size_t start = 0; start < left.size(); start += kBlock) {
            double* channels[2] = {left.data() + start, right.data() + start};
            saturator.Process(channels, static_cast<int>(std::min<size_t>(kBlock, left.size() - start)));
        }
        for (const std::vector<double>* out : {&left, &right}) {
            double inPhase = 0.0;
            double quadrature = 0.0;
            for (int n = kSettle; n < kSettle + kWindow; ++n) {
                const double phase = 2.0 * kPi * hz / kRate * n;
                inPhase += (*out)[n] * std::sin(phase);
                quadrature += (*out)[n] * std::cos(phase);
            }
            // A sinusoid of amplitude A correlated over N samples gives hypot(inPhase, quadrature)
            // = A·N/2, whatever its phase shift. Scaling by 2/N recovers the output amplitude, and
            // dividing by the input amplitude gives the gain.
            const double measured = 2.0 / kWindow * std::hypot(inPhase, quadrature) / amplitude;
            EXPECT_NEAR(measured, expectedGain, 1e-8 * expectedGain) << hz << " Hz";
        }
    }
}

// Gain at `normFreq` cycles per sample measured from what the shelf's stage,
// run by the plain recursion of the test support, does to an impulse; the
// saturator's own shelf stays untouched.
double ShelfGain(const DspOld::BiquadHighShelf<1>& shelf, double normFreq)
{
    // The impulse response must decay below the 1e-9 tolerance within 16384 samples, or truncating
    // it would bias the transform.
    constexpr size_t kLength = 16384;
    std::vector<DspOldTest::ReferenceStage> stages = DspOldTest::ReferenceStages(shelf);
    std::vector<double> response = test_signals::UnitImpulse(kLength);
    DspOldTest::ReferenceProcess(stages, response.data(), kLength);
    // The gain is the magnitude of the impulse response's transform at normFreq.
    return std::abs(test_signals::Transform(response, normFreq));
}

// The pre-emphasis is the cookbook high shelf at 4500 Hz, +3 dB, slope 0.7:
// 0 dB at DC, +1.5 dB at 4500 Hz, +3 dB at Nyquist; the de-emphasis is its
// reciprocal at every frequency.
TEST(Saturator, EmphasisShelvesFollowHighShelf)
{
    for (int rate : {44100, 96000, 192000}) {
        const double centre = 4500.0 / rate;
        struct Point {
            double normFreq;
            double gain;
        };
        // The DC, centre and Nyquist points have exact targets: 1, 10^(1.5/20) ≈ 1.189 and
        // 10^(3/20) ≈ 1.413. The 1 kHz and 12 kHz points come from the analog shelf, evaluated at
        // the frequency that FilterClosedForms::Warped maps them to.
        const Point points[] = {
            {0.0, 1.0},
            {1000.0 / rate, DspOldTest::AnalogHighShelf(FilterClosedForms::Warped(1000.0 / rate, centre, 1.0), 0.7, 3.0)},
            {centre, std::pow(10.0, 1.5 / 20.0)},
            {12000.0 / rate, DspOldTest::AnalogHighShelf(FilterClosedForms::Warped(12000.0 / rate, centre, 1.0), 0.7, 3.0)},
            {0.5, std::pow(10.0, 3.0 / 20.0)},
        };
        for (const Point& p : points) {
            Saturator saturator;
            saturator.SetSampleRate(rate);
            // Channel 7 is read without SetChannels ever being called, so SetSampleRate alone must
            // design the shelves of every channel.
            const int channel = 7;
            const double pre = ShelfGain(saturator.GetPreEmphasis(channel), p.normFreq);
            const double de = ShelfGain(saturator.GetDeEmphasis(channel), p.normFreq);
            EXPECT_NEAR(pre, p.gain, 1e-9) << rate << " Hz rate at " << p.normFreq;
            // The de-emphasis must undo the pre-emphasis, so its gain is the reciprocal: about
            // 0.708 at Nyquist.
            EXPECT_NEAR(de, 1.0 / p.gain, 1e-9) << rate << " Hz rate at " << p.normFreq;
        }
    }
}

// Each curve against reference values of its function (drive 0 dB, no emphasis).
TEST(Saturator, CurvesMapSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int curve;
        double in;
        double out;
    };
    // tanh(20) rounds to exactly 1.0 in double. Sine at 2.5 gives sin(2.5) ≈ 0.598, below its peak
    // of 1. Algebraic maps 1 to 1/√2 and −√3 to −√3/2, and it is the identity to 1e-15 at 1e-6.
    // Ids 5 and −1 are no known curve and must pass samples unchanged.
    const Case cases[] = {
        {kCurveHardClip, 0.5, 0.5},
        {kCurveHardClip, 1.5, 1.0},
        {kCurveHardClip, -3.0, -1.0},
        {kCurveHardClip, nan, nan},
        {kCurveTanh, 0.5, 0.46211715726000974},
        {kCurveTanh, -1.0, -0.7615941559557649},
        {kCurveTanh, 20.0, 1.0},
        {kCurveSine, kPi / 6.0, 0.5},
        {kCurveSine, kPi / 2.0, 1.0},
        {kCurveSine, 2.5, 0.5984721441039565}, // folded back above pi/2
        {kCurveAlgebraic, 1.0, 0.7071067811865476},
        {kCurveAlgebraic, -std::sqrt(3.0), -std::sqrt(3.0) / 2.0},
        {kCurveAlgebraic, 1e-6, 1e-6},
        {kCurveErf, 0.5, 0.5204998778130465},
        {kCurveErf, -1.0, -0.8427007929497149},
        {kCurveErf, 2.0, 0.9953222650189527},
        {5, 3.7, 3.7},
        {-1, -2.2, -2.2},
    };
    for (const Case& c : cases) {
        Saturator saturator;
        saturator.SetSampleRate(48000);
        saturator.SetCurve(c.curve);
        double sample = c.in;
        double* channels[1] = {&sample};
        // No SetChannels call precedes this, so the default channel count must include channel 0
        // for the sample to change.
        saturator.Process(channels, 1);
        // NaN compares unequal to everything, including itself, so it needs isnan rather than
        // EXPECT_NEAR.
        if (std::isnan(c.out))
            EXPECT_TRUE(std::isnan(sample)) << "curve " << c.curve;
        else
            EXPECT_NEAR(sample, c.out, 1e-15) << "curve " << c.curve << " at " << c.in;
    }
}

// Drive scales every sample first; the block's peak and smallest
// output/input ratio are measured on the driven signal.
TEST(Saturator, DriveAndBlockMeasurements)
{
    struct Case {
        const char* name;
        double driveDb;
        int curve;
        int channels;
        std::vector<double> left;
        std::vector<double> right;
        int frames;
        std::vector<double> expectedLeft;
        double peak;
        double minRatio;
    };
    // About 1.995.
    const double drive6 = std::pow(10.0, 6.0 / 20.0);
    // In the clip case −0.75 is driven to about −1.496 and clipped to −1. That gives a peak of
    // 1.496 and a ratio of 1/1.496 ≈ 0.668. The right channel's 0 is skipped and its 0.1 gives
    // ratio 1. With zero frames or zero channels the measurements must fall back to peak 0 and
    // ratio 1.
    const Case cases[] = {
        {"silence", 0.0, kCurveErf, 2, {0.0, 0.0}, {0.0, 0.0}, 2, {0.0, 0.0}, 0.0, 1.0},
        {"clip at +6 dB", 6.0, kCurveHardClip, 2, {0.25, -0.75}, {0.1, 0.0}, 2, {0.25 * drive6, -1.0},
         0.75 * drive6, 1.0 / (0.75 * drive6)},
        {"pass-through curve at +6 dB", 6.0, 5, 1, {0.3, -0.2}, {9.0, 9.0}, 2, {0.3 * drive6, -0.2 * drive6},
         0.3 * drive6, 1.0},
        {"no frames", 6.0, kCurveHardClip, 2, {4.0, 4.0}, {4.0, 4.0}, 0, {4.0, 4.0}, 0.0, 1.0},
        {"no channels", 6.0, kCurveHardClip, 0, {4.0, 4.0}, {4.0, 4.0}, 2, {4.0, 4.0}, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        Saturator saturator;
        saturator.SetSampleRate(48000);
        // SetDriveDb returns the linear gain, 10^(dB/20).
        EXPECT_NEAR(saturator.SetDriveDb(c.driveDb), std::pow(10.0, c.driveDb / 20.0), 1e-12) << c.name;
        saturator.SetCurve(c.curve);
        // Leave measurements from an earlier one-channel block behind.
        double loud = 3.0;
        double* one[1] = {&loud};
        saturator.Process(one, 1);
        saturator.SetChannels(c.channels);

        std::vector<double> left = c.left;
        std::vector<double> right = c.right;
        double* channels[2] = {left.data(), right.data()};
        saturator.Process(channels, c.frames);
        // Every element is checked, not just the first `frames`, so the no-frames and no-channels
        // cases prove the 4.0 samples are left untouched.
        for (size_t i = 0; i < left.size(); ++i)
            EXPECT_NEAR(left[i], c.expectedLeft[i], 1e-12) << c.name << " sample " << i;
        if (c.channels < 2) {
            EXPECT_EQ(right, c.right) << c.name;
        }
        EXPECT_NEAR(saturator.GetBlockPeak(), c.peak, 1e-12) << c.name;
        EXPECT_NEAR(saturator.GetMinRatio(), c.minRatio, 1e-12) << c.name;
    }
}

std::vector<double> Chirp(size_t length, double scale)
{
    std::vector<double> x(length);
    for (size_t n = 0; n < length; ++n)
        x[n] = scale * std::sin(0.0005 * static_cast<double>(n * n));
    return x;
}

// Channel 1's shelves start from their own history when it joins, channel 0
// carries on, and a rate change keeps every history.
TEST(Saturator, ShelfHistoriesSurviveChannelAndRateChanges)
{
    Saturator saturator;
    ApplyPluginSettings(saturator, 48000);
    std::vector<double> first = Chirp(300, 1.5);
    std::vector<double> second = Chirp(300, -0.8);
    double* mono[1] = {first.data()};
    saturator.Process(mono, 300);

    const std::vector<double> historyBefore(saturator.GetDeEmphasis(0).history, saturator.GetDeEmphasis(0).history + 2);
    // Changing the rate redesigns the shelf coefficients but must leave the two history values of
    // every shelf as they were.
    saturator.SetSampleRate(96000);
    EXPECT_EQ(std::vector<double>(saturator.GetDeEmphasis(0).history, saturator.GetDeEmphasis(0).history + 2),
              historyBefore);
    // Back at 48 kHz, the coefficients must come out bit-identical, because the comparisons below
    // are exact.
    saturator.SetSampleRate(48000);

    std::vector<double> left = second;
    std::vector<double> right = second;
    // Channel 1 has never run, so its shelves still hold their starting state. Its output must
    // therefore equal a fresh mono saturator's output on the same input.
    saturator.SetChannels(2);
    double* stereo[2] = {left.data(), right.data()};
    saturator.Process(stereo, 300);

    Saturator fresh;
    ApplyPluginSettings(fresh, 48000);
    std::vector<double> freshOut = second;
    double* freshChannels[1] = {freshOut.data()};
    fresh.Process(freshChannels, 300);
    EXPECT_EQ(right, freshOut);

    Saturator continuous;
    ApplyPluginSettings(continuous, 48000);
    std::vector<double> both = Chirp(300, 1.5);
    both.insert(both.end(), second.begin(), second.end());
    double* continuousChannels[1] = {both.data()};
    continuous.Process(continuousChannels, 600);
    // Channel 0 must match the second half of one unbroken 600-sample run. This shows its history
    // survived the rate round trip and the channel change.
    EXPECT_EQ(left, std::vector<double>(both.begin() + 300, both.end()));
}

// A channel count beyond the ten shelf pairs is held to ten.
TEST(Saturator, ChannelCountIsLimitedToShelfPairs)
{
    Saturator saturator;
    ApplyPluginSettings(saturator, 48000);
    saturator.SetChannels(11);
    EXPECT_EQ(saturator.GetNumChannels(), kMaxSaturatorChannels);
    saturator.SetChannels(-2);
    EXPECT_EQ(saturator.GetNumChannels(), 0);

    // Eleven is clamped to ten, while eleven pointers are passed. Channel index 9 must be
    // processed and index 10 left alone.
    saturator.SetChannels(11);
    std::vector<std::vector<double>> blocks(11, std::vector<double>(4, 0.5));
    std::vector<double*> channels = ChannelPointers(blocks);
    saturator.Process(channels.data(), 4);
    EXPECT_NE(blocks[9][0], 0.5);
    EXPECT_EQ(blocks[10], std::vector<double>(4, 0.5));
}

// The saturator as a plain loop, channel after channel and sample by sample,
// with its shelves run by the plain recursion of the test support on the
// coefficients and histories read from the saturator's own shelves.
class ReferenceSaturator {
public:
    // Only the first stage of each shelf is copied, as a first-order shelf has one stage. The
    // copies are taken now, while settings stays a reference, so the saturator must outlive this
    // object.
    explicit ReferenceSaturator(const Saturator& saturator) : settings(saturator)
    {
        for (int c = 0; c < kMaxSaturatorChannels; ++c) {
            pre.push_back(DspOldTest::ReferenceStages(saturator.GetPreEmphasis(c))[0]);
            de.push_back(DspOldTest::ReferenceStages(saturator.GetDeEmphasis(c))[0]);
        }
    }

    // Measurements restart on every call. Channels run one after another, each through all n
    // samples.
    void Process(double** channels, int n)
    {
        minRatio = 1.0;
        blockPeak = 0.0;
        for (int c = 0; c < settings.GetNumChannels(); ++c) {
            for (int j = 0; j < n; ++j) {
                const double driven = settings.GetDriveGain() * channels[c][j];
                // The argument order sets how NaN behaves. With std::max(NaN, 0.8) the peak
                // becomes NaN. With std::max(0.2, NaN) the next sample replaces it, so the peak is
                // 0.2 even though 0.8 came earlier.
                blockPeak = std::max(std::abs(driven), blockPeak);
                double x = driven;
                if (settings.GetEmphasis())
                    x = pre[c].Step(x);
                x = Curve(x);
                if (settings.GetEmphasis())
                    x = de[c].Step(x);
                channels[c][j] = x;
                // Zero driven samples are skipped to avoid 0/0. A NaN ratio never lowers minRatio,
                // since std::min keeps its first argument when the comparison with NaN fails.
                if (driven != 0.0)
                    minRatio = std::min(minRatio, std::abs(x / driven));
            }
        }
    }

    // The order per channel is pre then de, each with two values, the same as SaturatorHistories.
    // This lets the two vectors be compared element by element.
    std::vector<double> Histories() const
    {
        std::vector<double> histories;
        for (int c = 0; c < kMaxSaturatorChannels; ++c)
            histories.insert(histories.end(), {pre[c].w1, pre[c].w2, de[c].w1, de[c].w2});
        return histories;
    }

    double minRatio = 1.0;
    double blockPeak = 0.0;

private:
    double Curve(double x) const
    {
        switch (settings.GetCurve()) {
        case kCurveHardClip: return std::max(std::min(x, 1.0), -1.0);
        case kCurveTanh: return std::tanh(x);
        case kCurveSine: return std::sin(x);
        case kCurveAlgebraic: return x / std::sqrt(x * x + 1.0);
        case kCurveErf: return std::erf(x);
        // Unknown curve ids fall through unchanged, like ids 5 and −1 in CurvesMapSamples.
        default: return x;
        }
    }

    // Drive, emphasis, curve and channel count are read at every Process call. The shelf
    // coefficients are not; they are fixed when the object is built.
    const Saturator& settings;
    std::vector<DspOldTest::ReferenceStage> pre;
    std::vector<DspOldTest::ReferenceStage> de;
};

std::vector<double> SaturatorHistories(const Saturator& saturator)
{
    std::vector<double> histories;
    for (int c = 0; c < kMaxSaturatorChannels; ++c) {
        const double* pre = saturator.GetPreEmphasis(c).history;
        const double* de = saturator.GetDeEmphasis(c).history;
        histories.insert(histories.end(), {pre[0], pre[1], de[0], de[1]});
    }
    return histories;
}

std::vector<std::vector<double>> NoiseBlocks(int channels, int n, unsigned seed)
{
    std::mt19937 random(seed);
    // At +6 dB drive, samples in ±1.5 reach about ±3, well past every curve's linear region.
    std::uniform_real_distribution<double> level(-1.5, 1.5);
    std::vector<std::vector<double>> blocks(channels, std::vector<double>(n));
    for (auto& block : blocks) {
        for (double& sample : block)
            sample = level(random);
        // A silent stretch: driven zeros do not count in the ratio.
        std::fill(block.begin(), block.begin() + n / 4, 0.0);
    }
    return blocks;
}

// The expected blocks must hold at least as many channels as the actual ones.
void ExpectSameBlocks(const std::vector<std::vector<double>>& actual, const std::vector<std::vector<double>>& expected,
                      const std::string& context)
{
    for (size_t c = 0; c < actual.size(); ++c)
        EXPECT_TRUE(dsp_test::SameBits(actual[c], expected[c])) << context << ", channel " << c;
}

// Every curve, with and without emphasis, on one to three channels and
// blocks of lengths that line up with nothing: samples, measurements and
// shelf histories are bit for bit those of the plain loop.
TEST(Saturator, MatchesPlainLoopBitForBit)
{
    // Id 5 is not a known curve, so it covers the pass-through path.
    const int curves[] = {kCurveHardClip, kCurveTanh, kCurveSine, kCurveAlgebraic, kCurveErf, 5};
    const int blockLengths[] = {1, 9, 64, 333, 8, 17};
    for (int curve : curves) {
        for (bool emphasis : {false, true}) {
            for (int channels : {1, 2, 3}) {
                Saturator saturator;
                saturator.SetSampleRate(192000);
                saturator.SetCurve(curve);
                saturator.SetEmphasis(emphasis);
                saturator.SetDriveDb(6.0);
                saturator.SetChannels(channels);
                // Built after every setter, so the copied shelf stages match the saturator's
                // current design.
                ReferenceSaturator reference(saturator);
                const std::string context = "curve " + std::to_string(curve) + ", emphasis " +
                                            std::to_string(emphasis) + ", " + std::to_string(channels) +
                                            " channels";
                // Each block gets a new seed, and every configuration sees the same sequence of
                // inputs.
                unsigned seed = 1;
                for (int n : blockLengths) {
                    std::vector<std::vector<double>> actual = NoiseBlocks(channels, n, seed++);
                    std::vector<std::vector<double>> expected = actual;
                    saturator.Process(ChannelPointers(actual).data(), n);
                    reference.Process(ChannelPointers(expected).data(), n);
                    ExpectSameBlocks(actual, expected, context + ", block of " + std::to_string(n));
                    EXPECT_TRUE(dsp_test::SameBits(saturator.GetBlockPeak(), reference.blockPeak)) << context;
                    EXPECT_TRUE(dsp_test::SameBits(saturator.GetMinRatio(), reference.minRatio)) << context;
                }
                // Histories are compared once, after all six blocks, so any drift in the shelf
                // state would show here even if each block happened to match.
                EXPECT_TRUE(dsp_test::SameBits(SaturatorHistories(saturator), reference.Histories())) << context;
            }
        }
    }
}

// The block peak follows the plain loop's max(|d|, peak) through NaN: a NaN
// takes over the peak and the next sample takes over from it, wherever the
// NaN falls among the channels run together.
TEST(Saturator, BlockPeakFollowsPlainLoopThroughNaN)
{
    struct Case {
        const char* name;
        int channels;
        std::vector<std::pair<int, int>> nanAt; // (channel, sample)
    };
    const Case cases[] = {
        {"last sample of the left channel", 2, {{0, 19}}},
        {"middle of the left channel", 2, {{0, 7}}},
        {"last sample of the right channel", 2, {{1, 19}}},
        {"first sample of the right channel", 2, {{1, 0}}},
        {"both channels", 2, {{0, 19}, {1, 4}}},
        {"third channel, run alone", 3, {{0, 3}, {2, 19}}},
        {"end of the pair before a third channel", 3, {{1, 19}}},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : cases) {
        Saturator saturator;
        saturator.SetSampleRate(48000);
        saturator.SetCurve(kCurveErf);
        saturator.SetChannels(c.channels);
        ReferenceSaturator reference(saturator);
        // With seed 3 and 20 samples, the first 5 samples are zeros. The NaNs are written over
        // them afterwards, so a NaN at sample 0 still lands.
        std::vector<std::vector<double>> actual = NoiseBlocks(c.channels, 20, 3);
        for (auto [channel, sample] : c.nanAt)
            actual[channel][sample] = nan;
        std::vector<std::vector<double>> expected = actual;
        saturator.Process(ChannelPointers(actual).data(), 20);
        reference.Process(ChannelPointers(expected).data(), 20);
        ExpectSameBlocks(actual, expected, c.name);
        EXPECT_TRUE(dsp_test::SameBits(saturator.GetBlockPeak(), reference.blockPeak)) << c.name;
        EXPECT_TRUE(dsp_test::SameBits(saturator.GetMinRatio(), reference.minRatio)) << c.name;
    }
}

// One block given as both channels is processed twice, channel after
// channel, as the plain loop does.
TEST(Saturator, OneBlockAsBothChannelsRunsTwice)
{
    Saturator saturator;
    ApplyPluginSettings(saturator, 48000);
    saturator.SetChannels(2);
    ReferenceSaturator reference(saturator);
    std::vector<double> actual = NoiseBlocks(1, 100, 5)[0];
    std::vector<double> expected = actual;
    // Both pointers alias one buffer, so channel 1 reads channel 0's output and runs it through
    // its own shelves. The result matches only if channel 0 is finished before channel 1 starts.
    double* channels[2] = {actual.data(), actual.data()};
    double* expectedChannels[2] = {expected.data(), expected.data()};
    saturator.Process(channels, 100);
    reference.Process(expectedChannels, 100);
    EXPECT_TRUE(dsp_test::SameBits(actual, expected));
}

} // namespace
