/*
 * Wraps a hosted plug-in with fixed 64-bit buffers. Start sizes one input and one output buffer
 * per channel, along with the pointer arrays the processor sees. FillTestSignal writes the next
 * stretch of a deterministic signal into the inputs, Process runs one block while counting heap
 * calls, and the output helpers read back the first frames.
 */
#include "host/validate/PluginUnderTest.h"

#include <algorithm>
#include <cmath>

#include "host/common/HostError.h"
#include "host/allocations/AllocationCounter.h"

double TestSignal(int64_t frame, int channel, double sampleRate)
{
    const double t = static_cast<double>(frame) / sampleRate;
    const auto hash = static_cast<uint32_t>(frame) * 2654435761u + static_cast<uint32_t>(channel) * 97u;
    // The hash depends only on frame and channel, so instances fed the same frames get the same
    // noise. Its top 24 bits divided by 16777216 give a value in [0, 1), which is then shifted to
    // [-0.5, 0.5).
    const double noise = static_cast<double>(hash >> 8) / 16777216.0 - 0.5;
    // The peak is at most 0.5 + 0.3 + 0.2 × 0.5 = 0.9; the first term's frequency grows by 110 per
    // channel.
    return 0.5 * std::sin(6.283185307179586 * (220.0 + 110.0 * channel) * t) +
           0.3 * std::sin(6.283185307179586 * 3150.0 * t) + 0.2 * noise;
}

PluginUnderTest::PluginUnderTest(vst3::IPluginFactory& factory, vst3::IRunLoop& loop) : plugin(factory, &loop) {}

bool PluginUnderTest::Start(double rate, int channelCount, int maxBlock)
{
    try
    {
        plugin.StartProcessing(rate, channelCount, maxBlock);
        plugin.DeliverPendingChanges();
    }
    catch (const HostError&)
    {
        return false;
    }
    channels = channelCount;
    maxBlockSize = maxBlock;
    sampleRate = rate;
    inputs.assign(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(maxBlock)));
    outputs = inputs;
    inputPointers.clear();
    outputPointers.clear();
    for (int c = 0; c < channels; ++c)
    {
        // These pointers point into the vectors' storage, so the vectors must keep their size
        // afterwards; Input hands out the vector itself.
        inputPointers.push_back(inputs[static_cast<size_t>(c)].data());
        outputPointers.push_back(outputs[static_cast<size_t>(c)].data());
    }
    return true;
}

void PluginUnderTest::FillTestSignal(int frames, double amplitude)
{
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < frames; ++k)
            inputs[static_cast<size_t>(c)][static_cast<size_t>(k)] =
                amplitude * TestSignal(signalFrame + k, c, sampleRate);
    // Keeps the signal continuous across blocks; frames must not exceed MaxBlockSize.
    signalFrame += frames;
}

bool PluginUnderTest::Process(int frames, vst3::ParameterChanges* changes)
{
    vst3::AudioBusBuffers in;
    in.numChannels = channels;
    in.channelBuffers64 = inputPointers.data();
    vst3::AudioBusBuffers out;
    out.numChannels = channels;
    out.channelBuffers64 = outputPointers.data();
    vst3::ProcessData data;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;

    vst3::tresult result;
    {
        const CountedAllocations counted;
        result = plugin.Processor().process(data);
        // Only heap calls made on this thread while process runs are added.
        heapCalls += counted.Count();
    }
    ++blocks;
    return result == vst3::kResultOk;
}

bool PluginUnderTest::OutputFinite(int frames, bool orSubnormal) const
{
    for (const auto& channel : outputs)
        for (int k = 0; k < frames; ++k)
        {
            const int kind = std::fpclassify(channel[static_cast<size_t>(k)]);
            if (kind == FP_NAN || kind == FP_INFINITE || (orSubnormal && kind == FP_SUBNORMAL))
                return false;
        }
    return true;
}

double PluginUnderTest::OutputPeak(int frames) const
{
    double peak = 0.0;
    for (const auto& channel : outputs)
        for (int k = 0; k < frames; ++k)
            peak = std::max(peak, std::abs(channel[static_cast<size_t>(k)]));
    return peak;
}

void PluginUnderTest::Record(int frames, Render& render) const
{
    render.channels.resize(outputs.size());
    for (size_t c = 0; c < outputs.size(); ++c)
        render.channels[c].insert(render.channels[c].end(), outputs[c].begin(), outputs[c].begin() + frames);
}
