#pragma once

#include <cstdint>
#include <istream>
#include <string>

// An Ogg file walked page by page, each page's checksum checked, independently
// of the decoder: libsndfile takes a stream's length from its last page and
// reads only the first of several streams, so neither a cut nor a damaged
// page nor a second stream would show in what it reads.

enum class OggFault
{
    kNone,
    // The file ends inside a page or before its last stream's last page
    // (which says the stream ends), or holds no page at all.
    kCutShort,
    // Bytes that are no page where one belongs.
    kNoPage,
    // A page whose checksum does not match its bytes.
    kChecksum,
    // A page whose granule position (the samples up to its end) lies before
    // the one of its stream's page before it.
    kPositionBack,
    // A stream's last page without a granule position, so no length.
    kNoEndPosition,
};

struct OggPages
{
    // The streams begun in the file: more than one in a chained or grouped
    // file.
    int streams = 0;
    // Whether a stream begins while another is open: streams side by side
    // (multiplexed) rather than one after another.
    bool grouped = false;
    OggFault fault = OggFault::kNone;
    // Where the page at fault, or the bytes that are none, start.
    uint64_t faultAt = 0;
    // Bytes behind the last stream's last page that hold no page header (a
    // tag some tools append): no fault of the streams.
    uint64_t trailingBytes = 0;
    // For kPositionBack: the page's granule position and the earlier one.
    int64_t position = 0;
    int64_t previousPosition = 0;
};

OggPages WalkOggPages(std::istream& in);
OggPages WalkOggPages(const std::string& path);
