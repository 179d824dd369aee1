/*
 * Checks an Ogg file's page structure without decoding it. WalkOggPages reads each page's 27-byte
 * header, segment table and body, and checks the CRC. It then tracks each logical stream by serial
 * number in a map of StreamState. A beginning-of-stream page opens or restarts a stream, granule
 * positions may not fall within a stream, and an end-of-stream page closes it. The walk stops at
 * the first fault and records its kind and byte offset in OggPages.
 */
#include "host/audiofiles/OggPages.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 27;
constexpr size_t kCaptureBytes = 5; // "OggS" and the version, 0
constexpr size_t kHeaderTypeAt = 5;
constexpr size_t kGranuleAt = 6;
constexpr size_t kSerialAt = 14;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;
constexpr unsigned char kFirstPage = 0x02;
constexpr unsigned char kLastPage = 0x04;
// The granule position of a page on which no packet ends.
constexpr int64_t kNoPosition = -1;

// Ogg's CRC-32: polynomial 0x04C11DB7, most significant bit first, starting
// from 0, over the page with its checksum field zeroed.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    // Entry i is i in the top byte shifted out eight times, so Crc folds in a whole byte per step.
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// No final inversion: the result is compared as is with the page's stored field.
uint32_t Crc(const std::vector<unsigned char>& bytes)
{
    uint32_t crc = 0;
    for (unsigned char byte : bytes)
        crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
    return crc;
}

// Little-endian, as every field of a page header.
uint64_t Field(const std::vector<unsigned char>& page, size_t at, size_t bytes)
{
    uint64_t value = 0;
    // Walks from the highest byte down, so bytes 01 02 00 00 at `at` give 0x0201, that is 513.
    for (size_t i = bytes; i-- > 0;)
        value = value << 8 | page[at + i];
    return value;
}

// Appends up to `count` bytes and trims `page` to what arrived, so a short read keeps exactly the
// bytes present; true only when all `count` came.
bool Read(std::istream& in, std::vector<unsigned char>& page, size_t count)
{
    const size_t at = page.size();
    page.resize(at + count);
    in.read(reinterpret_cast<char*>(page.data() + at), static_cast<std::streamsize>(count));
    page.resize(at + static_cast<size_t>(in.gcount()));
    return page.size() == at + count;
}

bool StartsPage(const std::vector<unsigned char>& bytes)
{
    // Matching only as many bytes as were read lets a file ending after "Og" still count as a page
    // start, which the caller then reports as cut short, not as no page.
    static constexpr unsigned char kCapture[kCaptureBytes] = {'O', 'g', 'g', 'S', 0};
    return std::equal(bytes.begin(), bytes.begin() + static_cast<long>(std::min(bytes.size(), kCaptureBytes)),
                      kCapture);
}

// The bytes from those read to the end, when they hold no page's capture
// pattern anywhere; 0 when they do. Read a block at a time, each searched
// with the end of the one before, so that no pattern is missed at a seam.
uint64_t BytesToEnd(std::istream& in, const std::vector<unsigned char>& read)
{
    constexpr size_t kBlockBytes = 65536;
    const std::string capture = "OggS";
    std::string block(read.begin(), read.end());
    uint64_t bytes = block.size();
    for (std::vector<char> next(kBlockBytes);;)
    {
        if (block.find(capture) != std::string::npos)
            return 0;
        in.read(next.data(), static_cast<std::streamsize>(next.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0)
            return bytes;
        bytes += got;
        // Keeps the last three bytes searched, so "OggS" split as "Og" at one block's end and "gS"
        // at the next block's start is still found.
        block.erase(0, block.size() - std::min(block.size(), capture.size() - 1));
        block.append(next.data(), got);
    }
}

struct StreamState
{
    bool open = true;
    int64_t position = kNoPosition;
};

} // namespace

OggPages WalkOggPages(std::istream& in)
{
    OggPages pages;
    std::map<uint32_t, StreamState> streams;
    int open = 0;
    // Returns a copy of the walk so far, so counts gathered before the fault remain.
    const auto fail = [&pages](OggFault fault, uint64_t at) {
        pages.fault = fault;
        pages.faultAt = at;
        return pages;
    };
    uint64_t position = 0;
    for (std::vector<unsigned char> page; in.peek() != std::char_traits<char>::eof(); page.clear())
    {
        const bool whole = Read(in, page, kHeaderBytes);
        if (!StartsPage(page))
        {
            // Behind whole streams, bytes with no page in them are a tag.
            if (pages.streams > 0 && open == 0)
            {
                // Trailing bytes return with no fault set, faultAt marking where they start; an
                // "OggS" among them makes them kNoPage instead.
                const uint64_t trailing = BytesToEnd(in, page);
                if (trailing > 0)
                {
                    pages.faultAt = position;
                    pages.trailingBytes = trailing;
                    return pages;
                }
            }
            return fail(OggFault::kNoPage, position);
        }
        if (!whole || !Read(in, page, page[kSegmentCountAt]))
            return fail(OggFault::kCutShort, position);
        // Each segment-table byte gives one segment's body length, 0 to 255, so the body is their
        // sum.
        size_t bodyBytes = 0;
        for (size_t segment = kHeaderBytes; segment < page.size(); ++segment)
            bodyBytes += page[segment];
        if (!Read(in, page, bodyBytes))
            return fail(OggFault::kCutShort, position);
        const auto stored = static_cast<uint32_t>(Field(page, kChecksumAt, 4));
        // The CRC covers the page with its checksum field as zeros, so the field is cleared after
        // its value is kept.
        std::fill_n(page.begin() + kChecksumAt, 4, 0);
        if (Crc(page) != stored)
            return fail(OggFault::kChecksum, position);

        const unsigned char type = page[kHeaderTypeAt];
        const auto serial = static_cast<uint32_t>(Field(page, kSerialAt, 4));
        // A field of all 0xFF bytes reads as -1 after the cast, that is kNoPosition.
        const auto granule = static_cast<int64_t>(Field(page, kGranuleAt, 8));
        if ((type & kFirstPage) != 0)
        {
            pages.grouped = pages.grouped || open > 0;
            ++pages.streams;
            // A serial that begins again replaces its old state; if it was still open it stops
            // counting, so `open` counts each serial at most once.
            const auto [begun, fresh] = streams.try_emplace(serial);
            open -= !fresh && begun->second.open ? 1 : 0;
            begun->second = StreamState{};
            ++open;
        }
        // Advanced before a page of an unknown stream is skipped, so offsets stay those of the
        // file.
        position += page.size();
        // Pages of a stream that never began are no decoder's concern.
        const auto found = streams.find(serial);
        if (found == streams.end())
            continue;
        StreamState& stream = found->second;
        const uint64_t pageAt = position - page.size();
        if (granule != kNoPosition)
        {
            if (stream.position != kNoPosition && granule < stream.position)
            {
                pages.position = granule;
                pages.previousPosition = stream.position;
                return fail(OggFault::kPositionBack, pageAt);
            }
            stream.position = granule;
        }
        // An end flag on an already closed stream changes nothing, so `open` never drops twice for
        // one stream.
        if ((type & kLastPage) != 0 && stream.open)
        {
            if (granule == kNoPosition)
                return fail(OggFault::kNoEndPosition, pageAt);
            stream.open = false;
            --open;
        }
    }
    // Bytes running out with a stream still open means its end page is missing; an empty file has
    // no streams.
    if (open > 0 || pages.streams == 0)
        return fail(OggFault::kCutShort, position);
    return pages;
}

OggPages WalkOggPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return WalkOggPages(in);
}
