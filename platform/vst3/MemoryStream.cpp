/*
 * Implements IBStream over a byte vector and one cursor that all four calls share. Read and write
 * copy at the cursor and advance it, seek moves it to any position from zero up, and tell reports
 * it. The cursor may lie past the vector's end: a read there delivers zero bytes, and a write
 * there first grows the vector.
 */
#include "platform/vst3/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vst3 {

namespace {
// Streams stay addressable with the 32-bit counts of read and write.
constexpr int64 kMaxSize = 0x7FFFFFFF;
} // namespace

MemoryStream::MemoryStream(std::vector<uint8> initialBytes) : bytes(std::move(initialBytes)) {}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // The count is cleared first, so a rejected call still reports zero bytes.
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const int64 size = static_cast<int64>(bytes.size());
    // This is zero when the cursor lies at or past the end. For example, size 10, cursor 8 and
    // numBytes 5 give available 2 and count 2, and leave the cursor at 10.
    const int64 available = std::max<int64>(0, size - cursor);
    const int32 count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, bytes.data() + cursor, static_cast<size_t>(count));
    cursor += count;
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(const void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // The check is a subtraction so that cursor plus numBytes is only formed once it is known not
    // to exceed kMaxSize.
    if (cursor > kMaxSize - numBytes)
        return kResultFalse;
    const auto end = static_cast<size_t>(cursor + numBytes);
    // resize value-initialises the new bytes, so a write at cursor 6 into a 4-byte vector
    // zero-fills indexes 4 and 5 before copying.
    if (end > bytes.size())
        bytes.resize(end);
    if (numBytes > 0)
        std::memcpy(bytes.data() + cursor, buffer, static_cast<size_t>(numBytes));
    cursor += numBytes;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 position, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
    case kSeekSet:
        base = 0;
        break;
    case kSeekCur:
        base = cursor;
        break;
    case kSeekEnd:
        base = static_cast<int64>(bytes.size());
        break;
    default:
        return kInvalidArgument;
    }
    if (position > kMaxSize || position < -kMaxSize)
        return kInvalidArgument;
    const int64 target = base + position;
    if (target < 0)
        return kInvalidArgument;
    cursor = target;
    if (result != nullptr)
        *result = cursor;
    return kResultOk;
}

tresult MemoryStream::tell(int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;
    *position = cursor;
    return kResultOk;
}

} // namespace vst3
