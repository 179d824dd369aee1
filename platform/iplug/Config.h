#pragma once

#include <cstdint>

namespace iplug {

// The configuration record a plug-in hands to the framework's base
// constructor: identity, capabilities and editor size. The texts are not
// copied, so they must live as long as the instance (compiled-in literals).
struct Config
{
    int nParams = 0;
    int nPresets = 0;
    // Channel configurations, "in-out" pairs separated by spaces ("1-1 2-2").
    const char* channelIO = "";
    const char* pluginName = "";
    const char* productName = "";
    const char* mfrName = "";
    // major << 16 | minor << 8 | patch
    int32_t vendorVersion = 0;
    // Four characters packed first-most-significant.
    int32_t uniqueId = 0;
    int32_t mfrId = 0;
    int latency = 0;
    bool doesMidiIn = false;
    bool doesMidiOut = false;
    bool doesMpe = false;
    bool doesStateChunks = false;
    int plugType = 0; // 0 effect
    bool hasEditor = false;
    int editorWidth = 0;
    int editorHeight = 0;
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
    bool hostResize = false;
    const char* bundleId = "";
};

// Packs four characters into a 32-bit identifier, the first in the most
// significant byte.
constexpr int32_t FourCharCode(const char (&code)[5])
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

} // namespace iplug
