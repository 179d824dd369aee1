#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/hosting/AudioThread.h"
#include "host/common/HostError.h"
#include "host/hosting/HostedPlugin.h"
#include "host/hosting/ParameterLookup.h"
#include "host/forms/PluginModule.h"
#include "host/hosting/SettingsInTurn.h"
#include "tests/UnownedObject.h"

namespace {

// A timer handler that raises a flag on the thread that calls it.
class FlagTimer : public UnownedObject<vst3::ITimerHandler>
{
public:
    void onTimer() override
    {
        calledOn = std::this_thread::get_id();
        called.store(true);
    }

    std::atomic<bool> called{false};
    std::thread::id calledOn;
};

TEST(AudioThread, WorkRunsOnItsOwnThreadWhileTheCallerServesTheLoop)
{
    RunLoop loop;
    FlagTimer timer;
    loop.registerTimer(&timer, 1);
    std::thread::id workedOn;
    // The work only ends once the loop has called the timer.
    RunOnAudioThread(loop, [&] {
        workedOn = std::this_thread::get_id();
        while (!timer.called.load())
            std::this_thread::yield();
    });
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(timer.calledOn, std::this_thread::get_id());
    loop.unregisterTimer(&timer);

    EXPECT_THROW(RunOnAudioThread(loop, [] { throw HostError("refused"); }), HostError);
}

TEST(HostedPlugin, TimersLiveWithTheInstanceAndLatencyFromTheAudioThreadArrivesThroughTheLoop)
{
    PluginModule module(VELLUMBRA_MODULE_PATH);
    RunLoop loop;
    {
        HostedPlugin plugin(module.Factory(), &loop);
        EXPECT_NE(loop.TimeUntilNextDue(), std::nullopt);
        plugin.StartProcessing(48000.0, 2, 256);
        const vst3::uint32 latency = plugin.Latency(); // "Auto" oversamples at 48 kHz
        ASSERT_NE(latency, 0u);

        const ParameterLookup lookup(plugin);
        const ParameterDescription& oversampling = lookup.Find("Oversampling");
        plugin.SetParameter(oversampling.id, lookup.NormalizedFromText(oversampling, "None"));
        std::thread([&] { plugin.DeliverPendingChanges(); }).join();
        EXPECT_EQ(plugin.Latency(), latency); // not yet heard on the main thread
        loop.RunOneRound();
        EXPECT_EQ(plugin.Latency(), 0u);
    }
    EXPECT_EQ(loop.TimeUntilNextDue(), std::nullopt);
}

// A state loaded on the main thread that changes the latency: every form
// tells the host there and then, through its own announcement.
TEST(HostedPlugin, EachFormPassesOnALatencyChangedOnTheMainThread)
{
    for (const char* path : {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH})
    {
        SCOPED_TRACE(path);
        PluginModule module(path);
        RunLoop loop;
        std::vector<vst3::uint8> withoutOversampling;
        {
            HostedPlugin plugin(module.Factory(), &loop);
            plugin.StartProcessing(48000.0, 2, 256);
            // "None", the first choice: other forms show no value texts but
            // the current one.
            plugin.SetParameter(ParameterLookup(plugin).Find("Oversampling").id, 0.0);
            std::thread([&] { plugin.DeliverPendingChanges(); }).join();
            withoutOversampling = plugin.SaveState();
        }
        HostedPlugin plugin(module.Factory(), &loop);
        plugin.StartProcessing(48000.0, 2, 256);
        ASSERT_NE(plugin.Latency(), 0u); // "Auto" oversamples at 48 kHz
        plugin.LoadState(withoutOversampling);
        EXPECT_EQ(plugin.Latency(), 0u);
    }
}

// Settings made on the audio thread as processing starts: what they do to the
// latency has reached the host when the start returns, in every form, with a
// run loop whose timers never come due (its clock stands still).
TEST(HostedPlugin, EachFormHasHeardItsSettingsWhenProcessingHasStarted)
{
    for (const char* path : {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH})
    {
        SCOPED_TRACE(path);
        PluginModule module(path);
        const RunLoop::Clock::time_point frozen = RunLoop::Clock::now();
        RunLoop loop([frozen] { return frozen; });
        HostedPlugin plugin(module.Factory(), &loop);
        // "None", the first choice; "Auto" oversamples at 48 kHz.
        plugin.HoldSetting(ParameterLookup(plugin).Find("Oversampling").id, 0.0);
        StartProcessingWithSettings(loop, plugin, 48000.0, 2, 256);
        EXPECT_EQ(plugin.Latency(), 0u);
    }
}

} // namespace
