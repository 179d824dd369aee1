#pragma once

// A small host for driving Vellumbra instances in tests: it connects as the
// host notifier, initialises and prepares the instance, and processes blocks
// from separate input and output buffers, as hosts do.

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/IWebViewPage.h"
#include "platform/iplug/MainThreadEntry.h"
#include "plugin/CreatePluginInstance.h"
#include "plugin/ParamIndex.h"
#include "tests/ChannelBlock.h"

namespace plugin_test {

using Block = ChannelBlock; // channel, frame

// Records what the plug-in tells its host; may be called from the audio thread.
class RecordingHost : public iplug::IHostNotifier
{
public:
    void ParamChangedByPlugin(int paramIdx, double normalized) override
    {
        std::lock_guard lock(mutex);
        params.emplace_back(paramIdx, normalized);
    }
    void LatencyChanged(int samples) override
    {
        std::lock_guard lock(mutex);
        latencies.push_back(samples);
    }
    void BeginParamEditByPlugin(int paramIdx) override
    {
        std::lock_guard lock(mutex);
        gestures.push_back("begin " + std::to_string(paramIdx));
    }
    void EndParamEditByPlugin(int paramIdx) override
    {
        std::lock_guard lock(mutex);
        gestures.push_back("end " + std::to_string(paramIdx));
    }
    std::vector<std::string> Gestures()
    {
        std::lock_guard lock(mutex);
        return gestures;
    }
    std::vector<std::pair<int, double>> Params()
    {
        std::lock_guard lock(mutex);
        return params;
    }
    std::vector<int> Latencies()
    {
        std::lock_guard lock(mutex);
        return latencies;
    }

private:
    std::mutex mutex;
    std::vector<std::pair<int, double>> params;
    std::vector<int> latencies;
    std::vector<std::string> gestures;
};

// A loaded editor page that records the scripts it runs and on which thread.
class RecordingPage : public iplug::IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override
    {
        scripts.push_back(script);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> scripts;
    std::vector<std::thread::id> threads;
};

struct TestInstance
{
    explicit TestInstance(double sampleRate = 48000.0, int blockSize = 512, const char* hostName = "Test Host")
        : plugin(CreatePluginInstance(iplug::InstanceInfo()))
    {
        plugin->SetHostNotifier(&host);
        // The host's main-thread calls, as a format makes them.
        const iplug::MainThreadEntry entry(*plugin);
        plugin->Initialise(hostName);
        plugin->PrepareProcessing(sampleRate, blockSize);
    }

    // Sets a parameter as the page does (main thread).
    // A parameter's plain value as the host reads it.
    double Value(int paramIdx) const
    {
        return plugin->GetParam(paramIdx)->Value();
    }

    void Edit(int paramIdx, double plain)
    {
        const iplug::MainThreadEntry entry(*plugin);
        plugin->SetParamNormalizedAndNotify(paramIdx, plugin->GetParam(paramIdx)->ToNormalized(plain));
    }

    // One host block through ProcessHostBlock with `connected` outputs; the
    // output buffers start at `untouched` so unwritten samples show.
    Block Process(Block input, int connected = -1, std::span<const iplug::HostParamChange> automation = {},
                  double untouched = 0.0)
    {
        const int channels = static_cast<int>(input.size());
        const int frames = channels > 0 ? static_cast<int>(input[0].size()) : 0;
        Block output(input.size(), std::vector<double>(static_cast<size_t>(frames), untouched));
        std::vector<double*> in = ChannelPointers(input);
        std::vector<double*> out = ChannelPointers(output);
        plugin->ProcessHostBlock(in.data(), out.data(), frames, connected < 0 ? channels : connected, automation);
        lastInput = std::move(input);
        return output;
    }

    RecordingHost host;
    std::unique_ptr<Vellumbra> plugin;
    Block lastInput; // the input buffers after the block (processed in place)
};

// A stereo test signal: two sines and a little noise per channel, the same
// for the same start frame.
inline Block TestSignal(int frames, int startFrame = 0, double amplitude = 0.5, int channels = 2)
{
    Block block(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c)
    {
        for (int k = 0; k < frames; ++k)
        {
            const double t = (startFrame + k) / 48000.0;
            unsigned hash = static_cast<unsigned>(startFrame + k) * 2654435761u + static_cast<unsigned>(c) * 97u;
            hash ^= hash >> 13;
            const double noise = static_cast<double>(hash % 2001) / 1000.0 - 1.0;
            block[c][k] = amplitude * (0.6 * std::sin(2 * std::numbers::pi * (220.0 + 110.0 * c) * t) +
                                       0.3 * std::sin(2 * std::numbers::pi * 3150.0 * t) + 0.1 * noise);
        }
    }
    return block;
}

inline Block Silence(int frames, int channels = 2)
{
    return Block(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames), 0.0));
}

} // namespace plugin_test
