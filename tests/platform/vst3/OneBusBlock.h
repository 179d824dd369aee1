#pragma once

#include "platform/vst3/IAudioProcessor.h"

// What a host hands process() for one block of double samples on one input
// and one output bus. The process data points at the buses inside, so the
// block stays where it was made.
struct OneBusBlock
{
    OneBusBlock(double** inputs, double** outputs, int channels, int frames)
    {
        in.numChannels = out.numChannels = channels;
        in.channelBuffers64 = inputs;
        out.channelBuffers64 = outputs;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
    }
    OneBusBlock(const OneBusBlock&) = delete;
    OneBusBlock& operator=(const OneBusBlock&) = delete;

    vst3::AudioBusBuffers in;
    vst3::AudioBusBuffers out;
    vst3::ProcessData data;
};
