#include <cmath>

#include <gtest/gtest.h>

#include "tests/plugin/ChainClosedForms.h"
#include "tests/plugin/ChainMeasurement.h"

namespace {

using namespace chain_test;

constexpr double kRate = 48000;
constexpr int kFrames = 4096;
constexpr double kDeskHissLevel = 3.162277660169027e-05; // -90 dB
// The EQ bands glide from their construction settings to 0 dB over their
// first 1024 samples; after that they pass the desk hiss untouched.
constexpr int kEqGlideFrames = 1024;

enum class Section
{
    kDesk,
    kTape
};

struct HissCase
{
    Section section; // the only section on
    bool mixerHiss;
    bool tapeHiss;
    int tapeType;
    bool highSpeed;
    int channels;
};

// Silence in. The tape hiss is the generator's sequence at the model's level,
// added after the tape model: in stereo the left channel takes a block's
// values first, the right channel the next ones. Each desk channel has its
// own generator, so both add the same sequence, inside the drive pair, then
// through the post high-pass and the low-pass of its own detune.
Block ExpectedHiss(const HissCase& h)
{
    Block expected(static_cast<size_t>(h.channels), std::vector<double>(kFrames, 0.0));
    if (h.section == Section::kTape && h.tapeHiss)
    {
        HissSequence sequence;
        const double level = tape_test::ModelHissLevel(h.tapeType, h.highSpeed);
        for (int start = 0; start < kFrames; start += kBlockSize)
            for (auto& channel : expected)
                for (int k = start; k < start + kBlockSize; ++k)
                    channel[static_cast<size_t>(k)] = sequence.Next(level);
    }
    if (h.section == Section::kDesk && h.mixerHiss)
    {
        const auto [left, right] = DeskDetunes();
        for (int c = 0; c < h.channels; ++c)
        {
            HissSequence sequence;
            DeskHissPath path(c == 0 ? left : right, static_cast<int>(kRate));
            for (double& x : expected[static_cast<size_t>(c)])
                x = path.Next(sequence.Next(kDeskHissLevel));
        }
    }
    return expected;
}

TEST(HissChain, EachSectionAddsItsHissAtItsLevelWhileItsSwitchIsOn)
{
    const HissCase cases[] = {
        {Section::kTape, false, true, 0, false, 2}, {Section::kTape, false, true, 0, true, 2},
        {Section::kTape, false, true, 1, false, 2}, {Section::kTape, false, true, 1, true, 2},
        {Section::kTape, false, true, 2, false, 2}, {Section::kTape, false, true, 2, true, 1},
        {Section::kTape, true, false, 1, true, 2},  {Section::kDesk, true, false, 0, false, 2},
        {Section::kDesk, true, false, 0, false, 1}, {Section::kDesk, false, true, 0, false, 2},
    };
    for (const HissCase& h : cases)
    {
        SCOPED_TRACE(testing::Message() << (h.section == Section::kDesk ? "desk" : "tape") << ", mixer hiss "
                                        << h.mixerHiss << ", tape hiss " << h.tapeHiss << ", type " << h.tapeType
                                        << ", speed " << h.highSpeed << ", " << h.channels << " channels");
        auto t = MakeInstance(kRate, 0,
                              {{kMixerEnabled, h.section == Section::kDesk ? 1.0 : 0.0},
                               {kTapeEnabled, h.section == Section::kTape ? 1.0 : 0.0},
                               {kMixerHiss, h.mixerHiss ? 1.0 : 0.0},
                               {kTapeHiss, h.tapeHiss ? 1.0 : 0.0},
                               {kTapeType, static_cast<double>(h.tapeType)},
                               {kTapeSpeed, h.highSpeed ? 1.0 : 0.0}});
        const Block output = RunSilence(*t, kFrames, h.channels);
        const Block expected = ExpectedHiss(h);
        const int settled = h.section == Section::kDesk ? kEqGlideFrames : 0;
        for (int c = 0; c < h.channels; ++c)
            for (int k = settled; k < kFrames; ++k)
                ASSERT_NEAR(output[c][k], expected[c][k], 1e-12) << "channel " << c << ", frame " << k;
    }
}

} // namespace
