#pragma once

#include "platform/vst3/Types.h"

namespace vst3 {

// The two byte orders in which a 16-byte id is built from four 32-bit words.
// Windows keeps COM's GUID layout (the first word and both halves of the
// second little-endian); elsewhere the four words are stored big-endian.
enum class ClassIdByteOrder
{
    kCom,
    kBigEndian
};

#if defined(_WIN32)
inline constexpr ClassIdByteOrder kNativeClassIdByteOrder = ClassIdByteOrder::kCom;
#else
inline constexpr ClassIdByteOrder kNativeClassIdByteOrder = ClassIdByteOrder::kBigEndian;
#endif

constexpr TUID MakeClassId(uint32 word1, uint32 word2, uint32 word3, uint32 word4,
                           ClassIdByteOrder order = kNativeClassIdByteOrder)
{
    TUID id{};
    auto putBigEndian = [&id](int at, uint32 word) {
        for (int i = 0; i < 4; ++i)
            id[at + i] = static_cast<uint8>(word >> (24 - 8 * i));
    };
    if (order == ClassIdByteOrder::kCom)
    {
        for (int i = 0; i < 4; ++i)
            id[i] = static_cast<uint8>(word1 >> (8 * i));
        id[4] = static_cast<uint8>(word2 >> 16);
        id[5] = static_cast<uint8>(word2 >> 24);
        id[6] = static_cast<uint8>(word2);
        id[7] = static_cast<uint8>(word2 >> 8);
    }
    else
    {
        putBigEndian(0, word1);
        putBigEndian(4, word2);
    }
    putBigEndian(8, word3);
    putBigEndian(12, word4);
    return id;
}

// Packs four characters into a word, the first in the most significant byte.
constexpr uint32 FourCharCode(const char (&code)[5])
{
    return (static_cast<uint32>(static_cast<uint8>(code[0])) << 24) |
           (static_cast<uint32>(static_cast<uint8>(code[1])) << 16) |
           (static_cast<uint32>(static_cast<uint8>(code[2])) << 8) |
           static_cast<uint32>(static_cast<uint8>(code[3]));
}

} // namespace vst3
