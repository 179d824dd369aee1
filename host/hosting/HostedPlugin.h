#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "host/hosting/HostComponentHandler.h"
#include "host/hosting/HostContext.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/ParameterChanges.h"

// What the factory says about the plug-in class and its maker.
struct ClassDescription
{
    vst3::TUID cid{};
    std::string name;
    std::string category;
    std::string subCategories;
    std::string classVendor;
    std::string version;
    std::string sdkVersion;
    std::string maker;
    std::string makerUrl;
    std::string makerEmail;
};

struct ParameterDescription
{
    vst3::ParamID id = 0;
    std::string title;
    std::string units;
    vst3::int32 stepCount = 0;
    double defaultNormalized = 0.0;
    vst3::int32 flags = 0;
};

// One instance of the first audio effect class of a factory, driven the way a
// host drives it: parameters through the controller and, while processing,
// through the changes delivered with the next block.
class HostedPlugin
{
public:
    // Throws HostError when the factory offers no audio effect or the instance
    // does not come up. The plug-in gets the run loop, when there is one,
    // for its main-thread timers; the loop outlives the instance.
    explicit HostedPlugin(vst3::IPluginFactory& factory, vst3::IRunLoop* runLoop = nullptr);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    const ClassDescription& Description() const { return description; }
    const std::vector<ParameterDescription>& Parameters() const { return parameters; }

    std::string ValueText(vst3::ParamID id, double normalized) const;
    double PlainValue(vst3::ParamID id, double normalized) const;
    double Normalized(vst3::ParamID id, double plain) const;
    double CurrentNormalized(vst3::ParamID id) const;
    // Sets the controller's value now and hands the change to the processor
    // with the next block.
    void SetParameter(vst3::ParamID id, double normalized);
    // A user's setting, held with the others in the order given until
    // processing has started (StartProcessingWithSettings).
    void HoldSetting(vst3::ParamID id, double normalized) { heldSettings.emplace_back(id, normalized); }
    // Main thread: sets the first held setting as SetParameter does; false
    // when none is held.
    bool SetNextHeldSetting();

    bool AcceptsChannels(int channels) const;
    // Sets up and switches on processing. Throws HostError when the plug-in
    // refuses the set-up.
    void StartProcessing(double sampleRate, int channels, int maxBlockSize);
    // Audio thread, once processing: a call without samples delivers the
    // pending parameter changes before any audio.
    void DeliverPendingChanges();
    void StopProcessing();
    // The latency as the host knows it: read when processing is set up and
    // again whenever the plug-in says it changed.
    vst3::uint32 Latency() const { return latency.load(); }
    // Main thread: asks the plug-in for its latency, one of its main-thread
    // calls, which first brings the host what the plug-in noted on other
    // threads (a new latency, its own edits).
    void HearPluginNotices() { latency.store(processor->getLatencySamples()); }
    vst3::IAudioProcessor& Processor() const { return *processor.get(); }
    // The plug-in's own edits, as the host hears of them (main thread).
    void WatchEdits(HostComponentHandler::EditWatcher watcher) { componentHandler.WatchEdits(std::move(watcher)); }
    vst3::IEditController& Controller() const { return *controller.get(); }

    std::vector<vst3::uint8> SaveState() const;
    // Whether the host's bypass switch (the parameter flagged as the bypass)
    // is on.
    bool Bypassed() const;
    // Throws HostError when the plug-in does not take the bytes as its state.
    void LoadState(const std::vector<vst3::uint8>& bytes);

private:
    ClassDescription description;
    HostContext hostContext;
    HostComponentHandler componentHandler;
    std::atomic<vst3::uint32> latency{0};
    vst3::IPtr<vst3::IComponent> component;
    vst3::IPtr<vst3::IAudioProcessor> processor;
    vst3::IPtr<vst3::IEditController> controller;
    std::vector<ParameterDescription> parameters;
    vst3::ParameterChanges pendingChanges;
    std::deque<std::pair<vst3::ParamID, double>> heldSettings;
    bool processing = false;
};
