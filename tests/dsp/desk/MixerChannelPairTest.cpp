/*
 * Checks that MixerChannel::ProcessPair, which runs a left and a right channel over two buffers in
 * one call, gives bit for bit what each channel gives when run alone through Process. Each case
 * builds four channels with the same seeded detunes and settings: two run alone and two run as a
 * pair. They are fed noise in blocks of uneven length through PairedLanes, and the lanes are then
 * compared with SameBits. A last test passes one buffer as both lanes and expects it to come out
 * as if the left channel and then the right had processed it in place.
 */
#include "dsp/desk/MixerChannel.h"
#include "dsp/desk/MixerChannelMode.h"
#include "tests/TestSignals.h"
#include "tests/dsp/PairedLanes.h"
#include "tests/dsp/SameBits.h"
#include "tests/dsp/desk/DetuneSeed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using dsp_test::SameBits;

constexpr int kRate = 192000;

struct PairCase
{
    const char* name;
    int mode;
    bool bypassLeft;
    bool bypassRight;
    bool hissLeft;
    bool hissRight;
};

// Left gets the lowest detune, right the highest: the two channels carry the
// most different detunes.
std::unique_ptr<MixerChannel> MakeChannel(bool right, const PairCase& c)
{
    // The channel draws its detune from rand() when it is made, so the seed must be set right
    // before make_unique: remainder 0 gives DeskDetune -0.09, remainder 19 gives 0.10.
    std::srand(SeedForRemainder(right ? 19 : 0));
    auto channel = std::make_unique<MixerChannel>();
    channel->SetMode(c.mode);
    channel->SetSampleRate(kRate);
    // Every setting differs between the two sides, so a pair that gave one lane the other
    // channel's gain, filters or hiss would not match.
    channel->SetAmount(right ? 0.3 : 0.0);
    channel->SetTrimDb(right ? -1.9 : 2.5);
    channel->SetDriveDb(right ? 10.8 : 18.0);
    channel->SetHissLevel(right ? 1e-3 : 3e-5);
    channel->SetNonlinearBypass(right ? c.bypassRight : c.bypassLeft);
    channel->SetHissEnabled(right ? c.hissRight : c.hissLeft);
    return channel;
}

// Loud noise that reaches every curve's clipped range, with signed zeros and
// a silent stretch.
std::vector<double> TestSignal(unsigned seed, int frames)
{
    std::vector<double> samples = test_signals::Noise(static_cast<size_t>(frames), seed, 4.0);
    // Samples 100 to 399 alternate -0.0 (even k) and +0.0 (odd k), so the bitwise check also
    // covers the sign of zero; callers must pass at least 400 frames, and they pass 3000 and 512.
    for (int k = 100; k < 400; ++k)
        samples[static_cast<size_t>(k)] = (k % 2 == 0) ? -0.0 : 0.0;
    return samples;
}

class MixerChannelPair : public testing::TestWithParam<PairCase>
{
};

TEST_P(MixerChannelPair, GivesWhatEachChannelGivesAlone)
{
    const PairCase& c = GetParam();
    auto aloneLeft = MakeChannel(false, c);
    auto aloneRight = MakeChannel(true, c);
    auto pairedLeft = MakeChannel(false, c);
    auto pairedRight = MakeChannel(true, c);

    constexpr int kFrames = 3000;
    // Different seeds give each lane its own signal, so crossed lanes cannot match by chance.
    PairedLanes lanes(TestSignal(1, kFrames), TestSignal(2, kFrames));
    // Blocks of varying length, so histories and hiss words carry over.
    const int frames = lanes.InBlocks({0, 1, 7, 512, 480, 1000, 1000}, [&](int start, int n) {
        aloneLeft->Process(lanes.aloneLeft.data() + start, n);
        aloneRight->Process(lanes.aloneRight.data() + start, n);
        MixerChannel::ProcessPair(*pairedLeft, *pairedRight, lanes.left.data() + start, lanes.right.data() + start, n);
    });
    // The block lengths sum to 0+1+7+512+480+1000+1000 = 3000, so a count equal to kFrames shows
    // every sample was processed, including after the empty block.
    ASSERT_EQ(frames, kFrames);
    EXPECT_TRUE(SameBits(lanes.left, lanes.aloneLeft)) << "left";
    EXPECT_TRUE(SameBits(lanes.right, lanes.aloneRight)) << "right";
}

// The cases cover each named mode, the unlisted mode 7, hiss on one side only, and bypass that
// differs between the sides.
const PairCase kPairCases[] = {
    {"SoftClip", kMixerModeSoftClip, false, false, true, true},
    {"SoftClipBypassed", kMixerModeSoftClip, true, true, true, true},
    {"TableShaper", kMixerModeTableShaper, false, false, true, true},
    {"EmphasisedDrive", kMixerModeEmphasisedDrive, false, false, true, true},
    {"EmphasisedDriveBypassed", kMixerModeEmphasisedDrive, true, true, true, true},
    {"OtherMode", 7, false, false, true, true},
    {"HissOnlyLeft", kMixerModeEmphasisedDrive, true, true, true, false},
    {"HissOnlyRight", kMixerModeSoftClip, false, false, false, true},
    {"NoHiss", kMixerModeTableShaper, true, true, false, false},
    {"BypassDiffers", kMixerModeSoftClip, false, true, true, true},
};

// Each instance is named after its case, such as Modes/MixerChannelPair.SoftClip; the names must
// stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Modes, MixerChannelPair, testing::ValuesIn(kPairCases),
                         [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// One buffer for both channels runs them one after the other, as before.
TEST(MixerChannelPairShared, OneBufferRunsLeftThenRight)
{
    const PairCase c{"Shared", kMixerModeSoftClip, false, false, true, true};
    auto aloneLeft = MakeChannel(false, c);
    auto aloneRight = MakeChannel(true, c);
    auto pairedLeft = MakeChannel(false, c);
    auto pairedRight = MakeChannel(true, c);
    std::vector<double> shared = TestSignal(3, 512);
    std::vector<double> expected = shared;
    aloneLeft->Process(expected.data(), 512);
    aloneRight->Process(expected.data(), 512);
    // The same pointer is passed for both lanes, so the expected result is the left channel's
    // output run again through the right channel.
    MixerChannel::ProcessPair(*pairedLeft, *pairedRight, shared.data(), shared.data(), 512);
    EXPECT_TRUE(SameBits(shared, expected));
}
} // namespace
