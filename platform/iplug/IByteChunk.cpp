/*
 * Appends raw bytes and little-endian 32-bit integers to a vector and reads them back by position.
 * Reads check bounds with a 64-bit sum so startPos + size cannot overflow. Successful reads return
 * the next position, so calls can be chained.
 */
#include "platform/iplug/IByteChunk.h"

#include <cstring>

namespace iplug {

int IByteChunk::PutBytes(const void* data, int size)
{
    if (size > 0)
    {
        const auto* first = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), first, first + size);
    }
    return Size();
}

int IByteChunk::PutInt32(int32_t value)
{
    const auto word = static_cast<uint32_t>(value);
    // Fixed byte order: 0x01020304 is stored as 04 03 02 01.
    const uint8_t little[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                               static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    return PutBytes(little, 4);
}

int IByteChunk::GetBytes(void* out, int size, int startPos) const
{
    if (startPos < 0 || size < 0 || static_cast<int64_t>(startPos) + size > Size())
        return -1;
    if (size > 0)
        std::memcpy(out, bytes.data() + startPos, static_cast<size_t>(size));
    return startPos + size;
}

int IByteChunk::GetInt32(int32_t& value, int startPos) const
{
    uint8_t little[4];
    const int end = GetBytes(little, 4, startPos);
    // value is left untouched when the four bytes are not all inside the chunk.
    if (end >= 0)
        value = static_cast<int32_t>(static_cast<uint32_t>(little[0]) | static_cast<uint32_t>(little[1]) << 8 |
                                     static_cast<uint32_t>(little[2]) << 16 |
                                     static_cast<uint32_t>(little[3]) << 24);
    return end;
}

} // namespace iplug
