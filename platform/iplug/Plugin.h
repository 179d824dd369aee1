#pragma once

#include <atomic>
#include <span>
#include <string_view>

#include "platform/iplug/IMidiMsg.h"
#include "platform/iplug/IPlugAPIBase.h"
#include "platform/iplug/IPlugProcessor.h"

namespace iplug {

// One automation value delivered with a host block.
struct HostParamChange
{
    int paramIdx = 0;
    double normalized = 0.0;
    int sampleOffset = 0;
};

// The format-neutral plug-in class that a plug-in derives from. A format
// layer (or a test acting as host) drives it through the entries below and
// hears back through its IHostNotifier.
class Plugin : public IPlugAPIBase, public IPlugProcessor
{
public:
    Plugin(const InstanceInfo& info, const Config& config);

    // Main thread, once after creation: identifies the host by name and
    // version, then runs the parameter hook for every parameter with
    // kSourceReset.
    void Initialise(std::string_view hostName, int hostVersion = 0);

    // Main thread, while no block runs: the host sets up processing with its
    // sample rate and longest block, then the reset hook runs. A rate the
    // plug-in cannot serve changes nothing and answers false.
    bool PrepareProcessing(double sampleRate, int maxBlockSize);
    // Audio thread, between blocks: a host that announces no block size
    // sends a longer one than it prepared for. Unlike a set-up, nothing is
    // reset: the next block grows what it needs and goes on where the last
    // one ended.
    void TakeLongerBlocks(int maxBlockSize)
    {
        if (maxBlockSize > GetBlockSize())
            SetBlockSize(maxBlockSize);
    }
    // The host rates the plug-in serves; by default any finite positive one.
    virtual bool SupportsSampleRate(double sampleRate) const;
    // Whether the host has set up processing at least once; before that no
    // block can run.
    bool IsProcessingPrepared() const { return processingPrepared.load(); }

    // Audio thread, one host block: applies the block's automation through
    // the parameter hook (kSourceHost), then ProcessBlock, all with subnormal
    // numbers flushed to zero. The connected output count is limited to the
    // plug-in's channel configurations.
    void ProcessHostBlock(double** inputs, double** outputs, int nFrames, int connectedOutputs,
                          std::span<const HostParamChange> automation = {});

    // Audio thread, before each block: one MIDI message the page sent. The
    // plug-in handles none unless it overrides this.
    virtual void ProcessMidiMsg(const IMidiMsg& /*msg*/) {}

    // Stores the latency and tells the host, also when it is unchanged.
    void SetLatencyAndNotifyHost(int samples);

private:
    std::atomic<bool> processingPrepared{false};
};

} // namespace iplug
