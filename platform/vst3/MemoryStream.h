#pragma once

#include <vector>

#include "platform/vst3/FObject.h"
#include "platform/vst3/IBStream.h"

namespace vst3 {

// A stream over a growable byte buffer, as a host uses to get and set state.
// Seeking beyond the end is allowed; reading there delivers nothing and a
// write there fills the gap with zeros.
class MemoryStream : public FObject<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8> initialBytes);

    const std::vector<uint8>& Bytes() const { return bytes; }

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

protected:
    ~MemoryStream() override = default;

private:
    std::vector<uint8> bytes;
    int64 cursor = 0;
};

} // namespace vst3
