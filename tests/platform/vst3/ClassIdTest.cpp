/*
 * Tests MakeClassId in both byte orders, and FourCharCode's packing. In COM order the first word
 * is stored low byte first, the second and third words as 16-bit halves low byte first, and the
 * last two words keep their bytes in order. Big-endian order writes each word high byte first. For
 * example, 0x05060708 becomes 06 05 08 07 in COM order.
 */
#include <gtest/gtest.h>

#include "platform/vst3/ClassId.h"

namespace vst3 {
namespace {

struct ClassIdCase
{
    const char* label;
    uint32 words[4];
    ClassIdByteOrder order;
    TUID expected;
};

const ClassIdCase kClassIdCases[] = {
    {"counting words, COM",
     {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10},
     ClassIdByteOrder::kCom,
     {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}},
    {"counting words, big-endian",
     {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10},
     ClassIdByteOrder::kBigEndian,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}},
    {"plug-in class, COM",
     {0xF2AEE70D, 0x00DE4F4E, 0x5A766C72, 0x7930774E},
     ClassIdByteOrder::kCom,
     {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F, 'Z', 'v', 'l', 'r', 'y', '0', 'w', 'N'}},
    {"plug-in class, big-endian",
     {0xF2AEE70D, 0x00DE4F4E, 0x5A766C72, 0x7930774E},
     ClassIdByteOrder::kBigEndian,
     {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E, 'Z', 'v', 'l', 'r', 'y', '0', 'w', 'N'}},
};

TEST(ClassIdTest, BytesFollowTheByteOrder)
{
    for (const ClassIdCase& c : kClassIdCases)
    {
        EXPECT_EQ(MakeClassId(c.words[0], c.words[1], c.words[2], c.words[3], c.order), c.expected)
            << c.label;
    }
}

TEST(ClassIdTest, FourCharCodePutsTheFirstCharacterHighest)
{
    EXPECT_EQ(FourCharCode("Zvlr"), 0x5A766C72u);
    EXPECT_EQ(FourCharCode("y0wN"), 0x7930774Eu);
}

} // namespace
} // namespace vst3
