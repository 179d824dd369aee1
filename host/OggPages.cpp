/*
 * Reads an Ogg file page by page. For each page it reads the 27-byte header, the segment table,
 * and a body as long as the table's lacing values add up to. It then checks the capture pattern
 * and the page's CRC. Begin-of-stream flags count the streams, and end-of-stream flags track
 * whether the last stream begun was closed. The walk stops at the first short read, reporting a
 * cut, or at the first bad page, reporting its byte offset.
 */
#include "host/OggPages.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kHeaderBytes = 27;
constexpr size_t kSegmentCountAt = 26;
constexpr size_t kChecksumAt = 22;
constexpr unsigned char kFirstPage = 0x02;
constexpr unsigned char kLastPage = 0x04;
constexpr size_t kHeaderTypeAt = 5;

// Ogg's CRC-32: polynomial 0x04C11DB7, most significant bit first, starting
// from 0, over the page with its checksum field zeroed.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Entry i is the remainder of byte i placed in the top eight bits, shifted out one bit at
        // a time.
        uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc(const std::vector<unsigned char>& bytes)
{
    uint32_t crc = 0;
    for (unsigned char byte : bytes)
        crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
    return crc;
}

bool Read(std::ifstream& in, std::vector<unsigned char>& page, size_t count)
{
    const size_t at = page.size();
    page.resize(at + count);
    in.read(reinterpret_cast<char*>(page.data() + at), static_cast<std::streamsize>(count));
    // True only when all count bytes were there; the page keeps whatever shorter part was read.
    return static_cast<size_t>(in.gcount()) == count;
}

} // namespace

OggPages WalkOggPages(const std::string& path)
{
    OggPages pages;
    std::ifstream in(path, std::ios::binary);
    uint64_t position = 0;
    bool streamOpen = false;
    for (std::vector<unsigned char> page; in.peek() != std::char_traits<char>::eof(); page.clear())
    {
        // The header is read first so that byte 26, the number of lacing values that follow, is
        // there to size the second read.
        if (!Read(in, page, kHeaderBytes) || !Read(in, page, page[kSegmentCountAt]))
        {
            pages.cutShort = true;
            return pages;
        }
        size_t bodyBytes = 0;
        // The body's length is the sum of the lacing values: 255, 255 and 10 make 520 bytes.
        for (size_t segment = kHeaderBytes; segment < page.size(); ++segment)
            bodyBytes += page[segment];
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S' || page[4] != 0)
        {
            pages.damagedAt = position;
            return pages;
        }
        if (!Read(in, page, bodyBytes))
        {
            pages.cutShort = true;
            return pages;
        }
        const uint32_t stored = page[kChecksumAt] | page[kChecksumAt + 1] << 8 | page[kChecksumAt + 2] << 16 |
                                static_cast<uint32_t>(page[kChecksumAt + 3]) << 24;
        // The CRC covers the page with its checksum field zeroed, so the stored value is taken out
        // first.
        std::fill_n(page.begin() + kChecksumAt, 4, 0);
        if (Crc(page) != stored)
        {
            pages.damagedAt = position;
            return pages;
        }
        const unsigned char type = page[kHeaderTypeAt];
        if ((type & kFirstPage) != 0)
        {
            ++pages.streams;
            streamOpen = true;
        }
        if ((type & kLastPage) != 0)
            streamOpen = false;
        // Counts every byte of the page, so a damage offset is where the bad page starts.
        position += page.size();
    }
    // A file with no stream at all, or whose last begun stream had no end flag, counts as cut
    // short.
    pages.cutShort = streamOpen || pages.streams == 0;
    return pages;
}
