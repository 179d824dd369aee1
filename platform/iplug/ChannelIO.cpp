/*
 * Splits a channel-configuration string on spaces and keeps each "in-out" entry whose two counts
 * both parse.
 */
#include "platform/iplug/ChannelIO.h"

#include <charconv>

namespace iplug {
namespace {

bool ParseCount(std::string_view text, int& count)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text must be the number: "2x" and "" fail, and a negative count is refused.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && count >= 0;
}

} // namespace

std::vector<ChannelIO> ParseChannelIO(std::string_view text)
{
    std::vector<ChannelIO> configs;
    while (!text.empty())
    {
        const size_t end = text.find(' ');
        const std::string_view entry = text.substr(0, end);
        // Consecutive or trailing spaces give empty entries, which hold no dash and are skipped.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        const size_t dash = entry.find('-');
        ChannelIO io;
        if (dash != std::string_view::npos && ParseCount(entry.substr(0, dash), io.inputs) &&
            ParseCount(entry.substr(dash + 1), io.outputs))
            configs.push_back(io);
    }
    return configs;
}

} // namespace iplug
