#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

// MPEG audio frames walked by their headers alone, without decoding: what
// the stream's header frame announces and whether its sample rate stays.

// The bytes of an ID3v2 tag starting with these 10 bytes, header and footer
// included; 0 when they start no such tag.
size_t Id3TagBytes(const unsigned char* header);

struct MpegFrameHeader
{
    int sampleRate;
    int samples; // per channel
    // The frame's bytes, header included; 0 for a free-format frame, whose
    // size its header does not give.
    size_t bytes;
};

// The frame whose 4-byte header these are: frame sync, then no reserved
// version, layer, bit rate or sample rate.
std::optional<MpegFrameHeader> ParseMpegFrameHeader(const unsigned char* bytes);

struct MpegRateChange
{
    int from;
    int to;
    int64_t atFrame; // counted in frames of the first rate
};

struct MpegStreamLayout
{
    // Whether the first frame is a header frame (Xing, Info or VBRI) that
    // gives the stream's frame count.
    bool announcesFrameCount = false;
    // The frame count a VBRI header frame gives: libmpg123 reads only Xing
    // and Info parts, and decodes a VBRI frame as audio.
    std::optional<int64_t> vbriFrames;
    // The frames after the first, up to the end of the walk.
    int64_t framesAfterFirst = 0;
    // The first frame at another sample rate than the stream's first.
    std::optional<MpegRateChange> rateChange;
};

// Where the stream's first frame starts, behind ID3v2 tags and zero bytes as
// far as the decoder looks past junk; none when no frame starts there.
std::optional<uint64_t> FirstMpegFrame(std::istream& in);

// Walks the stream's frames from the first to its end, past tags (ID3v1 and
// ID3v2) and junk between frames as the decoder does, or up to junk it would
// not look past.
MpegStreamLayout WalkMpegFrames(std::istream& in);
MpegStreamLayout WalkMpegFrames(const std::string& path);
