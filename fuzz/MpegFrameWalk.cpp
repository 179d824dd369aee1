// libFuzzer target: arbitrary bytes walked as an MPEG audio stream's frames,
// past tags and junk, as the host walks every MPEG input before decoding it.
// Beyond what the sanitizers catch, the frames the walk counts must fit in
// the bytes it was given (no frame is shorter than its 4-byte header).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "host/audiofiles/MpegFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream first(bytes);
    const std::optional<uint64_t> start = FirstMpegFrame(first);
    std::istringstream in(bytes);
    const MpegStreamLayout layout = WalkMpegFrames(in);
    if ((start && *start + 4 > size) || layout.framesAfterFirst < 0 ||
        static_cast<uint64_t>(layout.framesAfterFirst) > size / 4)
        std::abort();
    if (layout.rateChange && layout.rateChange->from == layout.rateChange->to)
        std::abort();
    return 0;
}
