#pragma once

#include <cstdint>

namespace iplug {

// One short MIDI message at a sample offset within a block.
struct IMidiMsg
{
    int offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

} // namespace iplug
