/*
 * Tests a growable byte buffer that appends raw bytes and little-endian 32-bit integers, and reads
 * them back by offset. Each read returns the offset after it, or -1 when the read would pass the
 * end.
 */
#include "platform/iplug/IByteChunk.h"

#include <gtest/gtest.h>

namespace {

using iplug::IByteChunk;

TEST(IByteChunk, IntegersAreLittleEndianAndAppended)
{
    IByteChunk chunk;
    chunk.PutBytes("ab", 2);
    // PutInt32 returns the new size: 2 bytes plus 4 gives 6.
    EXPECT_EQ(chunk.PutInt32(0x00000251), 6);
    const uint8_t expected[] = {'a', 'b', 0x51, 0x02, 0x00, 0x00};
    ASSERT_EQ(chunk.Size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(chunk.GetData()[i], expected[i]) << i;

    int32_t value = 0;
    // Reading 4 bytes at offset 2 returns the next offset, 6.
    EXPECT_EQ(chunk.GetInt32(value, 2), 6);
    EXPECT_EQ(value, 0x251);
}

TEST(IByteChunk, ReadsOutsideTheChunkFailWithoutCopying)
{
    IByteChunk chunk;
    chunk.PutInt32(-2);
    int32_t value = 7;
    // Offset 1 plus 4 bytes passes the size of 4, so the read fails and leaves value as it was.
    EXPECT_EQ(chunk.GetInt32(value, 1), -1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(chunk.GetInt32(value, -1), -1);
    EXPECT_EQ(chunk.GetInt32(value, 0), 4);
    EXPECT_EQ(value, -2);
    char none;
    // A read ending exactly at the end succeeds; one byte at offset 4 fails.
    EXPECT_EQ(chunk.GetBytes(&none, 0, 4), 4);
    EXPECT_EQ(chunk.GetBytes(&none, 1, 4), -1);
}

} // namespace
