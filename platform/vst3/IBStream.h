#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Types.h"

namespace vst3 {

// A byte stream the host hands over for getting and setting state.
class IBStream : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000010);

    enum SeekMode : int32
    {
        kSeekSet = 0,
        kSeekCur = 1,
        kSeekEnd = 2
    };

    // Reads up to numBytes; numBytesRead (optional) receives what was read.
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;

protected:
    ~IBStream() = default;
};

} // namespace vst3
