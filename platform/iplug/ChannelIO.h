#pragma once

#include <string_view>
#include <vector>

namespace iplug {

// One channel configuration: inputs to outputs.
struct ChannelIO
{
    int inputs = 0;
    int outputs = 0;
    bool operator==(const ChannelIO&) const = default;
};

// Parses "1-1 2-2" into its configurations; malformed entries are skipped.
std::vector<ChannelIO> ParseChannelIO(std::string_view text);

} // namespace iplug
