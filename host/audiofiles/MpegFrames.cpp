#include "host/audiofiles/MpegFrames.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kId3HeaderBytes = 10;
constexpr int kId3FooterFlag = 0x10;
constexpr size_t kFrameHeaderBytes = 4;
// Enough of a header frame to hold its Xing or VBRI fields.
constexpr size_t kHeaderFrameBytes = 64;
constexpr size_t kVbriAt = kFrameHeaderBytes + 32;
// "VBRI", then its version, delay, quality and byte count, then its frames.
constexpr size_t kVbriFramesAt = kVbriAt + 14;
constexpr unsigned char kXingFramesFlag = 0x01;
constexpr size_t kId3v1Bytes = 128;
// libmpg123's resync limit: the junk it looks past for the next frame.
constexpr size_t kResyncLimit = 1024;
// Frames in a row, each where the one before ends, that make a sync word
// found in junk a frame rather than a chance pattern.
constexpr int kConfirmingFrames = 3;

// Kilobits a second by bit-rate index: MPEG-1 layers I to III, then MPEG-2
// and 2.5 layer I, then their layers II and III.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

struct HeaderFields
{
    bool mpeg1;
    int layer; // 1 to 3
    bool mono;
};

HeaderFields FieldsOf(const unsigned char* bytes)
{
    return {((bytes[1] >> 3) & 3) == 3, 4 - ((bytes[1] >> 1) & 3), (bytes[3] >> 6) == 3};
}

// Whether the header frame at `frame` carries a frame count: a Xing or Info
// part behind the side information with its frames flag, or a VBRI part.
bool GivesFrameCount(const std::vector<unsigned char>& frame)
{
    const HeaderFields fields = FieldsOf(frame.data());
    if (fields.layer != 3)
        return false;
    const size_t sideInfo = fields.mpeg1 ? (fields.mono ? 17 : 32) : (fields.mono ? 9 : 17);
    const auto tagAt = [&frame](size_t at, const char* tag) {
        return at + 8 <= frame.size() && std::equal(tag, tag + 4, frame.begin() + static_cast<long>(at));
    };
    const size_t xing = kFrameHeaderBytes + sideInfo;
    if ((tagAt(xing, "Xing") || tagAt(xing, "Info")) && (frame[xing + 7] & kXingFramesFlag) != 0)
        return true;
    return tagAt(kVbriAt, "VBRI");
}

std::optional<int64_t> VbriFrames(const std::vector<unsigned char>& frame)
{
    const std::string_view tag = "VBRI";
    if (frame.size() < kVbriFramesAt + 4 || !std::equal(tag.begin(), tag.end(), frame.begin() + static_cast<long>(kVbriAt)))
        return std::nullopt;
    int64_t frames = 0;
    for (size_t i = kVbriFramesAt; i < kVbriFramesAt + 4; ++i)
        frames = frames << 8 | frame[i];
    return frames;
}

std::vector<unsigned char> BytesAt(std::istream& in, uint64_t at, size_t count)
{
    std::vector<unsigned char> bytes(count);
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// A frame whose header starts `bytes` and gives its size.
std::optional<MpegFrameHeader> SizedFrame(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() < kFrameHeaderBytes)
        return std::nullopt;
    const std::optional<MpegFrameHeader> frame = ParseMpegFrameHeader(bytes.data());
    return frame && frame->bytes > 0 ? frame : std::nullopt;
}

// The bytes of the tag (ID3v2 or ID3v1) that starts `bytes`; 0 for none.
size_t TagBytes(const std::vector<unsigned char>& bytes)
{
    if (bytes.size() >= kId3HeaderBytes)
    {
        if (const size_t id3 = Id3TagBytes(bytes.data()))
            return id3;
    }
    const std::string_view id3v1 = "TAG";
    const bool v1 = bytes.size() >= id3v1.size() && std::equal(id3v1.begin(), id3v1.end(), bytes.begin());
    return v1 ? kId3v1Bytes : 0;
}

// Whether frames of one rate follow each other from `at`, as many as
// confirm a frame found in junk, or fewer up to the end or a tag.
bool FramesFollow(std::istream& in, uint64_t at)
{
    std::optional<int> rate;
    for (int i = 0; i < kConfirmingFrames; ++i)
    {
        const std::vector<unsigned char> bytes = BytesAt(in, at, kId3HeaderBytes);
        if (i > 0 && (bytes.empty() || TagBytes(bytes) > 0))
            return true;
        const std::optional<MpegFrameHeader> frame = SizedFrame(bytes);
        if (!frame || (rate && frame->sampleRate != *rate))
            return false;
        rate = frame->sampleRate;
        at += frame->bytes;
    }
    return true;
}

// The next frame from `at` on: past tags, and past junk as far as the
// decoder looks.
std::optional<uint64_t> NextFrame(std::istream& in, uint64_t at)
{
    for (;;)
    {
        const std::vector<unsigned char> bytes = BytesAt(in, at, kId3HeaderBytes);
        if (bytes.size() < kFrameHeaderBytes)
            return std::nullopt;
        if (const size_t tag = TagBytes(bytes))
        {
            at += tag;
            continue;
        }
        if (SizedFrame(bytes))
            return at;
        const std::vector<unsigned char> junk = BytesAt(in, at, kResyncLimit + kFrameHeaderBytes);
        for (size_t skip = 1; skip + kFrameHeaderBytes <= junk.size(); ++skip)
        {
            if (junk[skip] == 0xFF && FramesFollow(in, at + skip))
                return at + skip;
        }
        return std::nullopt;
    }
}

} // namespace

size_t Id3TagBytes(const unsigned char* header)
{
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        return 0;
    size_t size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (header[i] & 0x7F);
    return kId3HeaderBytes + size + ((header[5] & kId3FooterFlag) != 0 ? kId3HeaderBytes : 0);
}

std::optional<MpegFrameHeader> ParseMpegFrameHeader(const unsigned char* bytes)
{
    const uint32_t header = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    const int version = (header >> 19) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int bitRateIndex = (header >> 12) & 15;
    const int rateIndex = (header >> 10) & 3;
    if ((header >> 21) != 0x7FF || version == 1 || ((header >> 17) & 3) == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const HeaderFields fields = FieldsOf(bytes);
    const int rate = kMpeg1Rates[rateIndex] / (fields.mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = kBitRates[fields.mpeg1 ? fields.layer - 1 : (fields.layer == 1 ? 3 : 4)][bitRateIndex];
    const size_t padding = (header >> 9) & 1;
    MpegFrameHeader frame{rate, 1152, 0};
    if (fields.layer == 1)
    {
        frame.samples = 384;
        frame.bytes = (static_cast<size_t>(12000 * kbps / rate) + padding) * 4;
    }
    else
    {
        if (fields.layer == 3 && !fields.mpeg1)
            frame.samples = 576;
        frame.bytes = static_cast<size_t>(frame.samples / 8 * kbps * 1000 / rate) + padding;
    }
    if (kbps == 0)
        frame.bytes = 0;
    return frame;
}

std::optional<uint64_t> FirstMpegFrame(std::istream& in)
{
    // Only zeros count as junk here: sync words turn up inside other
    // formats' data, which other junk may be the start of.
    uint64_t at = 0;
    for (std::vector<unsigned char> bytes; (bytes = BytesAt(in, at, kId3HeaderBytes)).size() >= kFrameHeaderBytes;)
    {
        if (const size_t tag = TagBytes(bytes))
            at += tag;
        else if (bytes[0] == 0 && at < kResyncLimit)
            ++at;
        else
            return SizedFrame(bytes) ? std::optional<uint64_t>(at) : std::nullopt;
    }
    return std::nullopt;
}

MpegStreamLayout WalkMpegFrames(std::istream& in)
{
    MpegStreamLayout layout;
    std::optional<int> firstRate;
    int64_t frames = 0;
    for (std::optional<uint64_t> at = NextFrame(in, 0); at;)
    {
        const std::vector<unsigned char> bytes = BytesAt(in, *at, kHeaderFrameBytes);
        const MpegFrameHeader frame = *SizedFrame(bytes);
        if (!firstRate)
        {
            firstRate = frame.sampleRate;
            layout.announcesFrameCount = GivesFrameCount(bytes);
            layout.vbriFrames = VbriFrames(bytes);
        }
        else if (frame.sampleRate != *firstRate)
        {
            layout.rateChange = MpegRateChange{*firstRate, frame.sampleRate, frames};
            return layout;
        }
        else
        {
            ++layout.framesAfterFirst;
        }
        frames += frame.samples;
        at = NextFrame(in, *at + frame.bytes);
    }
    return layout;
}

MpegStreamLayout WalkMpegFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return WalkMpegFrames(in);
}
