#include <gtest/gtest.h>

#include "host/allocations/AllocationCounter.h"
#include "tests/ChannelBlock.h"
#include "tests/plugin/PluginTestHost.h"

// Blocks on the audio thread make no heap call: not the first, not one that
// follows a change of connected channels, not one whose automation changes
// the oversampling factor, however often, not one that overflows inside the
// chain and restarts it.
namespace {

using namespace plugin_test;

constexpr int kFrames = 256;

class RealTime : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!CountedAllocations::Available())
            GTEST_SKIP() << "allocations are not counted in sanitizer builds";
        // The test host records what it hears on the heap; the plug-in's own
        // heap calls are the ones counted here.
        t.plugin->SetHostNotifier(nullptr);
    }

    long HeapCallsOfBlock(int connected, std::span<const iplug::HostParamChange> automation = {},
                          double amplitude = 0.9)
    {
        Block input = TestSignal(kFrames, frame, amplitude);
        frame += kFrames;
        Block output = input;
        std::vector<double*> in = ChannelPointers(input);
        std::vector<double*> out = ChannelPointers(output);
        const CountedAllocations counted;
        t.plugin->ProcessHostBlock(in.data(), out.data(), kFrames, connected, automation);
        const long count = counted.Count();
        lastOutput = std::move(output);
        return count;
    }

    TestInstance t{48000.0, kFrames};
    int frame = 0;
    Block lastOutput;
};

TEST_F(RealTime, FirstBlockAndChannelChangesMakeNoHeapCall)
{
    for (int connected : {2, 1, 0, 2, 2, 1, 1, 2})
        EXPECT_EQ(HeapCallsOfBlock(connected), 0) << connected << " connected";
}

TEST_F(RealTime, OversamplingChangesOnTheAudioThreadMakeNoHeapCall)
{
    // None, 2x, 4x, "Auto": back and forth, faster than anything prepares
    // new states off the audio thread.
    for (double choice : {0.0, 1.0, 2.0, 1.0, 0.0, 2.0, 3.0, 1.0, 3.0, 0.0, 0.0, 2.0})
    {
        const iplug::HostParamChange change[] = {{kOversampling, choice / 3.0, 0}};
        EXPECT_EQ(HeapCallsOfBlock(2, change), 0) << "choice " << choice;
        EXPECT_EQ(HeapCallsOfBlock(1, change), 0) << "choice " << choice << ", mono";
    }
}

TEST_F(RealTime, RestartAfterAnOverflowMakesNoHeapCall)
{
    t.Edit(kInputGain, 30.0);
    t.Edit(kPeakGain, 15.0);
    for (int factor : {kFactorNone, kFactor2x, kFactor4x})
        for (int connected : {2, 1})
        {
            const iplug::HostParamChange change[] = {{kOversampling, factor / 3.0, 0}};
            HeapCallsOfBlock(connected, change);
            EXPECT_EQ(HeapCallsOfBlock(connected, {}, 1e306), 0) << "factor " << factor << ", " << connected;
            // Silent: the block did overflow and the chain was restarted.
            EXPECT_EQ(lastOutput[0], std::vector<double>(kFrames, 0.0));
            EXPECT_EQ(HeapCallsOfBlock(connected), 0);
        }
}

} // namespace
