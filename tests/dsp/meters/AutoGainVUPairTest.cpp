/*
 * Checks that AutoGainVU::ProcessPair, which runs two single-channel meters in one call, gives bit
 * for bit the levels and samples that each meter's own Process gives. Each case builds four meters
 * from two settings: an alone and a paired copy of each side. PairedLanes holds a paired and an
 * alone copy of two test signals, and InBlocks feeds them through in uneven blocks. Levels are
 * compared after every block, and the processed signals at the end.
 */
#include "dsp/meters/AutoGainVU.h"
#include "tests/dsp/PairedLanes.h"
#include "tests/dsp/SameBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using dsp_test::SameBits;

struct MeterSettings
{
    int rate;
    double offsetDb;
    bool applyGain;
};

struct PairCase
{
    const char* name;
    MeterSettings left;
    MeterSettings right;
};

// Every meter of a case goes through the same calls in the same order, so the alone and paired
// copies start from identical state and only rate, offset and gain switch differ.
void Configure(AutoGainVU& meter, const MeterSettings& settings)
{
    meter.SetChannels(1);
    meter.SetSampleRate(settings.rate);
    meter.Reset();
    meter.SetGateDb(-100.0);
    meter.SetTargetLevelDb(-12.0);
    meter.SetLevelOffsetDb(settings.offsetDb);
    meter.SetApplyGain(settings.applyGain);
    meter.SetHold(true);
}

// Noise in bursts and silence, with signed zeros and a NaN, which the
// detector reads as silence.
std::vector<double> TestSignal(unsigned seed, int frames)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    std::vector<double> samples(static_cast<size_t>(frames));
    // Frames where (k / 700) % 3 == 2, such as 1400 to 2099, alternate +0.0 and -0.0; elsewhere
    // noise is scaled by (k % 5) * 0.2, so every fifth frame is zero and the rest reach at most
    // 0.8 in magnitude.
    for (int k = 0; k < frames; ++k)
        samples[static_cast<size_t>(k)] = ((k / 700) % 3 == 2) ? ((k % 2) ? -0.0 : 0.0) : noise(random) * (k % 5) * 0.2;
    // Index 1234 lies in a noisy stretch (1234 / 700 = 1), so frames must exceed 1234.
    samples[1234] = std::numeric_limits<double>::quiet_NaN();
    return samples;
}

class AutoGainVUPair : public testing::TestWithParam<PairCase>
{
};

TEST_P(AutoGainVUPair, GivesWhatEachDetectorGivesAlone)
{
    const PairCase& c = GetParam();
    AutoGainVU aloneLeft, aloneRight, pairedLeft, pairedRight;
    Configure(aloneLeft, c.left);
    Configure(aloneRight, c.right);
    Configure(pairedLeft, c.left);
    Configure(pairedRight, c.right);

    constexpr int kFrames = 4096;
    PairedLanes lanes(TestSignal(1, kFrames), TestSignal(2, kFrames));
    // The sizes sum to 4096 (512 + 0 + 1 + 511 + 1024 + 1000 + 1048), and the 0 and 1 cover an
    // empty and a one-frame block.
    const int frames = lanes.InBlocks({512, 0, 1, 511, 1024, 1000, 1048}, [&](int start, int n) {
        double* aloneL = lanes.aloneLeft.data() + start;
        double* aloneR = lanes.aloneRight.data() + start;
        aloneLeft.Process(&aloneL, n);
        aloneRight.Process(&aloneR, n);
        AutoGainVU::ProcessPair(pairedLeft, pairedRight, lanes.left.data() + start, lanes.right.data() + start, n);
        EXPECT_TRUE(SameBits(pairedLeft.GetLevelDb(), aloneLeft.GetLevelDb())) << "block at " << start;
        EXPECT_TRUE(SameBits(pairedRight.GetLevelDb(), aloneRight.GetLevelDb())) << "block at " << start;
    });
    // Checks that the block list covered the whole signal, so the final comparisons see every
    // frame.
    ASSERT_EQ(frames, kFrames);
    EXPECT_TRUE(SameBits(lanes.left, lanes.aloneLeft)) << "left";
    EXPECT_TRUE(SameBits(lanes.right, lanes.aloneRight)) << "right";
}

const PairCase kPairCases[] = {
    {"AsThePlugInMeters", {48000, 10.0, false}, {48000, 10.0, false}},
    {"DifferentRatesAndOffsets", {44100, 10.0, false}, {96000, 18.0, false}},
    {"GainOnLeftOnly", {48000, 10.0, true}, {48000, 10.0, false}},
    {"GainOnBoth", {48000, 10.0, true}, {22050, 0.0, true}},
};

INSTANTIATE_TEST_SUITE_P(Settings, AutoGainVUPair, testing::ValuesIn(kPairCases),
                         [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });
} // namespace
