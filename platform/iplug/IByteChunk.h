#pragma once

#include <cstdint>
#include <vector>

namespace iplug {

// The framework's growable byte buffer for state: appending at the end and
// reading at a byte position. Integers are little-endian whatever the machine.
class IByteChunk
{
public:
    int Size() const { return static_cast<int>(bytes.size()); }
    const uint8_t* GetData() const { return bytes.data(); }
    void Clear() { bytes.clear(); }

    // Appends size bytes; returns the new size.
    int PutBytes(const void* data, int size);
    int PutInt32(int32_t value);

    // Copies size bytes from startPos; returns the position behind them, or
    // -1 (copying nothing) when they do not lie within the chunk.
    int GetBytes(void* out, int size, int startPos) const;
    int GetInt32(int32_t& value, int startPos) const;

private:
    std::vector<uint8_t> bytes;
};

} // namespace iplug
