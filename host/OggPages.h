#pragma once

#include <cstdint>
#include <optional>
#include <string>

// An Ogg file walked page by page, each page's checksum checked, independently
// of the decoder: libsndfile takes a stream's length from its last page and
// reads only the first of several streams, so neither a cut nor a damaged
// page nor a second stream would show in what it reads.
struct OggPages
{
    // The streams begun in the file: more than one in a chained file.
    int streams = 0;
    // Where the walk found no page or a page failing its checksum; none when
    // the file is pages to its end.
    std::optional<uint64_t> damagedAt;
    // Whether the file ends inside a page or before its last stream's last
    // page (which says the stream ends).
    bool cutShort = false;
};

OggPages WalkOggPages(const std::string& path);
