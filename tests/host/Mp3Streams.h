#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// MP3 streams as bytes, walked by their frame headers alone, independently
// of any decoder.

struct MpegFrame
{
    size_t bytes;
    int samples; // per channel
};

// The layer III frame whose header starts at `at`, if one does.
inline std::optional<MpegFrame> MpegFrameAt(const std::string& stream, size_t at)
{
    if (at + 4 > stream.size())
        return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(stream[at + i]); };
    const int version = (byte(1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (byte(1) >> 1) & 3;   // 1: layer III
    const int bitRateIndex = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || version == 1 || layer != 1 || bitRateIndex == 0 ||
        bitRateIndex == 15 || rateIndex == 3)
    {
        return std::nullopt;
    }
    static constexpr int kMpeg1Kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int kMpeg1Rates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitRateIndex];
    const int samples = mpeg1 ? 1152 : 576;
    const int padding = (byte(2) >> 1) & 1;
    // A frame holds its duration's worth of the bit rate.
    return MpegFrame{static_cast<size_t>(samples / 8 * kbps * 1000 / rate + padding), samples};
}

// The samples per channel that the frames from `from` to the end of the
// stream hold; nullopt unless whole frames reach exactly to its end.
inline std::optional<int64_t> MpegSamples(const std::string& stream, size_t from = 0)
{
    int64_t samples = 0;
    size_t at = from;
    while (at < stream.size())
    {
        const std::optional<MpegFrame> frame = MpegFrameAt(stream, at);
        if (!frame)
            return std::nullopt;
        samples += frame->samples;
        at += frame->bytes;
    }
    if (at != stream.size())
        return std::nullopt;
    return samples;
}

// The stream without its first frame: for what an MP3 writer makes, the
// header frame that carries the length.
inline std::string WithoutFirstFrame(const std::string& stream)
{
    const std::optional<MpegFrame> first = MpegFrameAt(stream, 0);
    return first ? stream.substr(first->bytes) : std::string();
}

// The stream with its first frame made a VBRI header frame (as Fraunhofer's
// encoders write) giving `frames`: a layer III frame at 32 kbit/s, silent,
// with the VBRI part 32 bytes behind its header.
inline std::string WithVbriHeaderFrame(const std::string& stream, uint32_t frames)
{
    std::string vbri = "VBRI";
    const auto bigEndian = [&vbri](uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            vbri.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bigEndian(1, 2);   // version
    bigEndian(576, 2); // delay
    bigEndian(75, 2);  // quality
    bigEndian(static_cast<uint32_t>(stream.size()), 4);
    bigEndian(frames, 4);
    // An empty seek table: no entries, scale 1, 2 bytes an entry, no frames
    // an entry.
    for (const uint32_t field : {0u, 1u, 2u, 0u})
        bigEndian(field, 2);
    std::string header = stream.substr(0, 4);
    header[2] = static_cast<char>(0x10 | (header[2] & 0x0C)); // bit-rate index 1, no padding
    std::string frame = header + std::string(MpegFrameAt(header, 0)->bytes - 4, '\0');
    frame.replace(36, vbri.size(), vbri);
    return frame + stream.substr(MpegFrameAt(stream, 0)->bytes);
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Uniform noise of the given peak before `split` frames, a 440 Hz tone of
// the given peak from there: repeatable, and the noise costs an MP3 encoder
// its highest bit rates while the tone or silence costs it the lowest.
inline std::vector<double> NoiseThenTone(int frames, int split, int rate, double noisePeak, double tonePeak,
                                         bool noiseFirst)
{
    std::vector<double> samples(static_cast<size_t>(frames));
    uint32_t state = 1;
    for (int i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double noise = noisePeak * ((state >> 8) / double(1 << 24) * 2.0 - 1.0);
        const double tone = tonePeak * std::sin(2.0 * M_PI * 440.0 * i / rate);
        samples[static_cast<size_t>(i)] = (i < split) == noiseFirst ? noise : tone;
    }
    return samples;
}
