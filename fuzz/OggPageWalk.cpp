// libFuzzer target: arbitrary bytes walked as an Ogg file's pages, as the
// host walks every Ogg input before reading it. Beyond what the sanitizers
// catch, what the walk reports must lie within the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host/audiofiles/OggPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const OggPages pages = WalkOggPages(in);
    if (pages.faultAt > size || pages.trailingBytes > size - pages.faultAt || pages.streams < 0)
        std::abort();
    // A whole walk found a stream and ended every one it found.
    if (pages.fault == OggFault::kNone && pages.streams == 0)
        std::abort();
    return 0;
}
