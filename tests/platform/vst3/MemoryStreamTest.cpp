/*
 * Tests a byte stream that wraps a vector: reads stop at the end, each seek mode moves a cursor,
 * writes past the end grow the data, and interface queries succeed only for the stream's own
 * interfaces. Every test builds a fresh stream through StreamOf, so no case sees another's cursor
 * or bytes.
 */
#include <gtest/gtest.h>

#include "platform/vst3/IComponent.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/MemoryStream.h"

namespace vst3 {
namespace {

IPtr<MemoryStream> StreamOf(std::vector<uint8> bytes)
{
    return IPtr<MemoryStream>::Adopt(new MemoryStream(std::move(bytes)));
}

TEST(MemoryStreamTest, ReadStopsAtTheEnd)
{
    auto stream = StreamOf({1, 2, 3});
    uint8 buffer[4] = {};
    int32 read = -1;
    EXPECT_EQ(stream->read(buffer, 4, &read), kResultOk);
    EXPECT_EQ(read, 3);
    EXPECT_EQ(buffer[2], 3);
    // At the end, a read still returns kResultOk and reports zero bytes rather than failing.
    EXPECT_EQ(stream->read(buffer, 4, &read), kResultOk);
    EXPECT_EQ(read, 0);
}

TEST(MemoryStreamTest, SeekModes)
{
    struct Case
    {
        int64 position;
        int32 mode;
        tresult result;
        int64 cursor;
    };
    // Every case starts from cursor 1. kSeekCur 1 gives 1+1=2, kSeekEnd -1 on five bytes gives 4,
    // and kSeekSet 10 past the end is accepted. A negative kSeekSet or the unknown mode 7 is
    // refused and leaves the cursor at 1.
    const Case cases[] = {
        {2, IBStream::kSeekSet, kResultOk, 2},         {1, IBStream::kSeekCur, kResultOk, 2},
        {-1, IBStream::kSeekEnd, kResultOk, 4},        {10, IBStream::kSeekSet, kResultOk, 10},
        {-1, IBStream::kSeekSet, kInvalidArgument, 1}, {0, 7, kInvalidArgument, 1},
    };
    for (const Case& c : cases)
    {
        auto stream = StreamOf({1, 2, 3, 4, 5});
        stream->seek(1, IBStream::kSeekSet, nullptr);
        int64 cursor = -1;
        EXPECT_EQ(stream->seek(c.position, c.mode, nullptr), c.result) << c.position << " mode " << c.mode;
        stream->tell(&cursor);
        EXPECT_EQ(cursor, c.cursor) << c.position << " mode " << c.mode;
    }
}

TEST(MemoryStreamTest, WriteBeyondTheEndFillsTheGapWithZeros)
{
    // Seeking to 3 in a one-byte stream and writing two bytes leaves bytes 1 and 2 as zeros and
    // the size at 5.
    auto stream = StreamOf({7});
    stream->seek(3, IBStream::kSeekSet, nullptr);
    const uint8 tail[] = {9, 8};
    int32 written = 0;
    EXPECT_EQ(stream->write(tail, 2, &written), kResultOk);
    EXPECT_EQ(written, 2);
    EXPECT_EQ(stream->Bytes(), (std::vector<uint8>{7, 0, 0, 9, 8}));
}

TEST(MemoryStreamTest, QueryGivesTheStreamInterfaceOnly)
{
    auto stream = StreamOf({});
    EXPECT_TRUE(IPtr<IBStream>::Query(stream.get()));
    EXPECT_TRUE(IPtr<FUnknown>::Query(stream.get()));
    // The pointer is made non-null first, so the check below proves that a failed query clears it.
    void* object = &stream;
    EXPECT_EQ(stream->queryInterface(IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

} // namespace
} // namespace vst3
