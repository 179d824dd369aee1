/*
 * Walks an MPEG audio file frame by frame, starting after any leading ID3 tag. It decodes each
 * four-byte frame header into a sample rate, a sample count and a byte length, then jumps by that
 * length to the next header. The first frame is also checked for a Xing, Info or VBRI part that
 * gives the stream's frame count. The walk stops at the first bytes that are not a valid header,
 * at a frame whose length is zero, or at the first frame whose sample rate differs from the first
 * one, which it records with the samples counted before it.
 */
#include "host/MpegFrames.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kId3HeaderBytes = 10;
constexpr int kId3FooterFlag = 0x10;
constexpr size_t kFrameHeaderBytes = 4;
// Enough of a header frame to hold its Xing or VBRI fields.
constexpr size_t kHeaderFrameBytes = 64;
// The VBRI part sits 32 bytes behind the frame header whatever the side information's size, unlike
// the Xing part.
constexpr size_t kVbriAt = kFrameHeaderBytes + 32;
constexpr unsigned char kXingFramesFlag = 0x01;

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

// Version bits 3 mean MPEG-1, layer bits 3, 2 and 1 become layers I, II and III through 4 minus
// them, and channel mode 3 is mono; for example, a second byte of 0xFB gives MPEG-1 layer III.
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
    // Layer III side information: 32 bytes for MPEG-1 stereo, 17 for MPEG-1 mono or MPEG-2 stereo,
    // 9 for MPEG-2 mono; the Xing or Info tag follows it.
    const size_t sideInfo = fields.mpeg1 ? (fields.mono ? 17 : 32) : (fields.mono ? 9 : 17);
    const auto tagAt = [&frame](size_t at, const char* tag) {
        // Eight bytes must remain from the tag so that the flags byte at tag plus 7 lies within
        // the bytes read.
        return at + 8 <= frame.size() && std::equal(tag, tag + 4, frame.begin() + static_cast<long>(at));
    };
    const size_t xing = kFrameHeaderBytes + sideInfo;
    if ((tagAt(xing, "Xing") || tagAt(xing, "Info")) && (frame[xing + 7] & kXingFramesFlag) != 0)
        return true;
    return tagAt(kVbriAt, "VBRI");
}

} // namespace

// The size is four bytes of seven bits each, most significant first; bytes 0, 0, 2, 1 give 2*128+1
// = 257, so 267 bytes with the header, or 277 with a footer. No tag gives 0, so the walk starts at
// the first byte.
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
    // Refuses bytes without the eleven set sync bits, the reserved version 1, layer bits 0,
    // bit-rate index 15 and rate index 3.
    if ((header >> 21) != 0x7FF || version == 1 || ((header >> 17) & 3) == 0 || bitRateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    const HeaderFields fields = FieldsOf(bytes);
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 rates: rate index 0 gives 44100, 22050 or
    // 11025 Hz.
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
        // For 128 kbps at 44100 Hz with 1152 samples: 144*128*1000/44100 = 417 bytes, or 418 with
        // padding; MPEG-2 layer III uses 72 in place of 144.
        frame.bytes = static_cast<size_t>(frame.samples / 8 * kbps * 1000 / rate) + padding;
    }
    // Bit-rate index 0 gives a frame length the header does not state, and a zero length ends the
    // walk.
    if (kbps == 0)
        frame.bytes = 0;
    return frame;
}

MpegStreamLayout WalkMpegFrames(const std::string& path)
{
    MpegStreamLayout layout;
    std::ifstream in(path, std::ios::binary);
    unsigned char id3[kId3HeaderBytes] = {};
    if (!in.read(reinterpret_cast<char*>(id3), sizeof id3))
        return layout;
    std::streamoff position = static_cast<std::streamoff>(Id3TagBytes(id3));
    std::optional<int> firstRate;
    int64_t frames = 0;
    for (;;)
    {
        // Up to 64 bytes, so the first frame's count fields are at hand; fewer near the end of the
        // file.
        std::vector<unsigned char> bytes(kHeaderFrameBytes);
        // A short read at the previous frame leaves end-of-file set, which would block the seek.
        in.clear();
        in.seekg(position);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        const std::optional<MpegFrameHeader> frame =
            bytes.size() >= kFrameHeaderBytes ? ParseMpegFrameHeader(bytes.data()) : std::nullopt;
        // No header here ends the walk; the layout keeps only what was found before.
        if (!frame || frame->bytes == 0)
            return layout;
        if (!firstRate)
        {
            firstRate = frame->sampleRate;
            // Only the first frame is looked at for a frame count.
            layout.announcesFrameCount = GivesFrameCount(bytes);
        }
        else if (frame->sampleRate != *firstRate)
        {
            // The frames recorded are the samples of every frame before the one whose rate
            // changed.
            layout.rateChange = MpegRateChange{*firstRate, frame->sampleRate, frames};
            return layout;
        }
        // Counts samples per channel, not MPEG frames.
        frames += frame->samples;
        position += static_cast<std::streamoff>(frame->bytes);
    }
}
