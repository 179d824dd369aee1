#pragma once

#include <cstdint>
#include <vector>

#include "host/hosting/HostedPlugin.h"
#include "host/validate/Render.h"
#include "platform/vst3/ParameterChanges.h"

// The test signal at a frame of a channel: two sines and a little noise,
// peaking near 1.
double TestSignal(int64_t frame, int channel, double sampleRate);

// One instance, driven the way a validating host drives it: set up at any
// rate and block size, fed blocks of any length with any automation, the heap
// calls it makes inside each process call counted on the calling thread.
class PluginUnderTest
{
public:
    // The instance's main-thread timers run on loop, which outlives it.
    PluginUnderTest(vst3::IPluginFactory& factory, vst3::IRunLoop& loop);

    HostedPlugin& Plugin() { return plugin; }

    // Sets up and starts processing, then delivers the parameters set so far
    // with a call without samples; false when the plug-in refuses.
    bool Start(double sampleRate, int channels, int maxBlockSize);
    void Stop() { plugin.StopProcessing(); }
    int Channels() const { return channels; }
    int MaxBlockSize() const { return maxBlockSize; }

    // The input of the next block, one buffer of MaxBlockSize per channel.
    std::vector<double>& Input(int channel) { return inputs[static_cast<size_t>(channel)]; }
    const std::vector<double>& Output(int channel) const { return outputs[static_cast<size_t>(channel)]; }
    // Fills the next frames of input with a test signal (two sines and a
    // little noise per channel) scaled by amplitude, continuing from the last.
    void FillTestSignal(int frames, double amplitude);

    // One block of frames with the changes given; false when the plug-in
    // answers with an error.
    bool Process(int frames, vst3::ParameterChanges* changes = nullptr);
    // Heap calls and blocks over every Process of this instance.
    long HeapCalls() const { return heapCalls; }
    long Blocks() const { return blocks; }

    // Whether the first frames of every output are finite; also that none is
    // subnormal when asked.
    bool OutputFinite(int frames, bool orSubnormal = false) const;
    // The largest magnitude among the first frames of every output.
    double OutputPeak(int frames) const;
    // Appends the first frames of every output to render.
    void Record(int frames, Render& render) const;

private:
    HostedPlugin plugin;
    int channels = 0;
    int maxBlockSize = 0;
    double sampleRate = 48000.0;
    int64_t signalFrame = 0;
    std::vector<std::vector<double>> inputs;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
    long heapCalls = 0;
    long blocks = 0;
};
