#pragma once

#include <vector>

// A block of samples per channel, and the channel pointer array the DSP
// blocks, the plug-in and the audio files take.
using ChannelBlock = std::vector<std::vector<double>>;

inline std::vector<double*> ChannelPointers(ChannelBlock& block)
{
    std::vector<double*> pointers;
    for (auto& channel : block)
        pointers.push_back(channel.data());
    return pointers;
}

inline std::vector<const double*> ChannelPointers(const ChannelBlock& block)
{
    std::vector<const double*> pointers;
    for (const auto& channel : block)
        pointers.push_back(channel.data());
    return pointers;
}
