#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/hosting/HostedPlugin.h"
#include "host/commands/OfflineRenderer.h"
#include "host/forms/PluginModule.h"
#include "plugin/ParamIndex.h"
#include "tests/TestSignals.h"
#include "tests/host/MemoryAudio.h"
#include "tests/plugin/ChainClosedForms.h"

namespace {

using namespace chain_test;
using Channels = std::vector<std::vector<double>>;

constexpr double kImpulse = 1e-3;
// Late enough that none of the response falls in the latency the renderer
// takes off.
constexpr int kImpulseAt = 64;
constexpr double kFrequencies[] = {100, 1000, 5000, 12000};

// Renders an impulse through a fresh instance of the built module, driven as
// a host drives it: plain values turned into normalised ones by the
// controller and delivered before the first block; the unit response per
// channel, with the reported latency taken off.
Channels ModuleImpulseResponse(double rate, int channels, const std::vector<std::pair<int, double>>& plainValues)
{
    PluginModule module(VELLUMBRA_MODULE_PATH);
    HostedPlugin plugin(module.Factory());
    for (const auto& [id, plain] : plainValues)
        plugin.SetParameter(static_cast<vst3::ParamID>(id), plugin.Normalized(static_cast<vst3::ParamID>(id), plain));
    plugin.StartProcessing(rate, channels, 512);
    plugin.DeliverPendingChanges();

    const int frames = static_cast<int>(rate / 10);
    Channels input(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames), 0.0));
    for (auto& channel : input)
        channel[kImpulseAt] = kImpulse;
    MemoryAudioSource source(input);
    MemoryAudioSink sink(channels);
    OfflineRenderer(plugin.Processor(), {channels, 512, plugin.Latency(), 0}).Render(source, sink);
    plugin.StopProcessing();

    Channels response = sink.Samples();
    for (auto& channel : response)
        for (double& x : channel)
            x /= kImpulse;
    return response;
}

using test_signals::MagnitudeAt;

struct ModuleCase
{
    double rate;
    double oversampling; // 0 "None", 1 "2X", 2 "4X"
    int channels;
    int tapeType;
    double tapeSpeed;
    double outputGainDb;
};

// The tape section through the VST3 layer: its small-signal gains and tape
// model, the output gain, at each factor, in mono and stereo; the
// oversampler's filters are rendered with both sections off and divided out.
TEST(ModuleChain, TapeSectionThroughTheVst3Layer)
{
    const ModuleCase cases[] = {
        {44100, 1, 2, 0, 0, 0},
        {96000, 0, 1, 2, 1, -6},
        {48000, 2, 2, 1, 0, 4.5},
    };
    for (const ModuleCase& m : cases)
    {
        SCOPED_TRACE(testing::Message() << m.rate << " Hz, oversampling " << m.oversampling << ", " << m.channels
                                        << " channels, type " << m.tapeType << ", speed " << m.tapeSpeed
                                        << ", output " << m.outputGainDb << " dB");
        const Channels oversampler =
            ModuleImpulseResponse(m.rate, m.channels, {{kOversampling, m.oversampling}, {kMixerEnabled, 0}, {kTapeEnabled, 0}});
        const Channels response = ModuleImpulseResponse(m.rate, m.channels,
                                                        {{kOversampling, m.oversampling},
                                                         {kMixerEnabled, 0},
                                                         {kTapeHiss, 0},
                                                         {kTapeType, m.tapeType},
                                                         {kTapeSpeed, m.tapeSpeed},
                                                         {kGainCompensation, 0},
                                                         {kOutputGain, m.outputGainDb}});
        ASSERT_EQ(response.size(), static_cast<size_t>(m.channels));
        const double processingRate = m.rate * (1 << static_cast<int>(m.oversampling));
        for (int c = 0; c < m.channels; ++c)
            for (double f : kFrequencies)
            {
                const double expected = TapeStageSmallSignalGain() * DbToFactor(m.outputGainDb) *
                                        TapeModelMagnitude(m.tapeType, m.tapeSpeed != 0, f, processingRate) *
                                        MagnitudeAt(oversampler[c], f, m.rate);
                EXPECT_NEAR(Db(MagnitudeAt(response[c], f, m.rate)), Db(expected), 0.003)
                    << "channel " << c << ", " << f << " Hz";
            }
    }
}

} // namespace
