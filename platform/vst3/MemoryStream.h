#pragma once

#include <vector>

#include "platform/vst3/IBStream.h"
#include "platform/vst3/RefCount.h"

namespace vst3 {

// A stream over a growable byte buffer, as a host uses to get and set state.
// Seeking beyond the end is allowed; reading there delivers nothing and a
// write there fills the gap with zeros.
class MemoryStream : public IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8> initialBytes);

    const std::vector<uint8>& Bytes() const { return bytes; }

    tresult queryInterface(const TUID& interfaceId, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

protected:
    virtual ~MemoryStream() = default;

private:
    RefCount references;
    std::vector<uint8> bytes;
    int64 cursor = 0;
};

} // namespace vst3
