// Outputs beyond 4 GiB: a WAV becomes RF64, another container whose header
// counts its bytes in 32 bits is refused before any work.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/common/HostError.h"
#include "host/audiofiles/OutputFormat.h"
#include "tests/host/HostTestFiles.h"

namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;
// What the 32-bit containers keep free for their header.
constexpr uint64_t kHeaderAllowance = 4096;

// The most frames whose audio and header fit in a 32-bit byte count.
int64_t MostFrames(int channels, int bytesPerSample)
{
    return static_cast<int64_t>((kFourGiB - 1 - kHeaderAllowance) / static_cast<uint64_t>(channels * bytesPerSample));
}

class LargeOutputTest : public HostTestFiles
{
};

TEST_F(LargeOutputTest, ContainersCountingTheirBytesIn32BitsHoldUpTo4GiB)
{
    constexpr int kRefused = 0;
    struct Case
    {
        const char* path;
        int format;
        int channels;
        int64_t frames;
        int holding; // the format written, or refused
    };
    const int64_t hour192k = int64_t{3600} * 192000;
    const Case cases[] = {
        {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, MostFrames(2, 4), SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, MostFrames(2, 4) + 1, kRefused},
        {"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, MostFrames(1, 3), SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, MostFrames(1, 3) + 1, kRefused},
        {"out.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, MostFrames(1, 2), SF_FORMAT_AU | SF_FORMAT_PCM_16},
        {"out.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, MostFrames(1, 2) + 1, kRefused},
        {"out.au", SF_FORMAT_AU | SF_FORMAT_DOUBLE, 2, MostFrames(2, 8) + 1, kRefused},
        // A WAV stays one while it fits and becomes RF64 beyond.
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, MostFrames(2, 4), SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, MostFrames(2, 4) + 1, SF_FORMAT_RF64 | SF_FORMAT_FLOAT},
        {"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, hour192k * 4, SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
        // 64-bit sizes, or no byte count in the header at all.
        {"out.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 2, hour192k, SF_FORMAT_W64 | SF_FORMAT_DOUBLE},
        {"out.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 2, hour192k, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, hour192k, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, hour192k, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.frames));
        if (c.holding != kRefused)
        {
            EXPECT_EQ(FormatHolding(c.path, c.format, c.frames, c.channels), c.holding);
            continue;
        }
        try
        {
            FormatHolding(c.path, c.format, c.frames, c.channels);
            ADD_FAILURE() << "accepted";
        }
        catch (const HostError& error)
        {
            EXPECT_NE(std::string(error.what()).find("holds at most 4 GiB; this output would be "), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("; write .wav, .w64 or .caf instead"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(LargeOutputTest, AnOutputTooLargeForItsContainerIsRefusedBeforeAnyWork)
{
    // A tenth of a second at 192 kHz and an hour's tail: 5.5 GB of float.
    WriteAudio(PathFor("short.wav"), 192000, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
               {std::vector<double>(19200, 0.25), std::vector<double>(19200, 0.25)});
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"render", PathFor("short.wav"), PathFor("out.aiff"), "--tail", "3600"},
         "cannot write '" + PathFor("out.aiff") +
             "': float AIFF holds at most 4 GiB; this output would be 5.15 GiB (691219200 frames of 2 channels); "
             "write .wav, .w64 or .caf instead"},
        {{"render", PathFor("short.wav"), PathFor("out.au"), "--tail", "3000", "--format", "32"},
         "32-bit AU holds at most 4 GiB; this output would be 4.29 GiB"},
        {{"generate", PathFor("out.aif"), "--rate", "384000", "--seconds", "3600", "--format", "24"},
         "24-bit AIFF holds at most 4 GiB; this output would be 7.72 GiB (1382400000 frames of 2 channels)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments[2]);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("rendered"), std::string::npos) << outcome.out;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1) << "only the input is there";
}

// Writes 4.3 GB and reads it back: disabled among the quick suites, run by
// its own test in the release build (tests/CMakeLists.txt).
TEST_F(LargeOutputTest, DISABLED_AWavBeyond4GiBIsWrittenAsRf64AndReadsBackWhole)
{
    if (std::filesystem::space(directory).available < 2 * kFourGiB)
        GTEST_SKIP() << "fewer than 8 GiB free in " << directory;
    // A tenth of a second's ramp at 384 kHz, then 1400 s of tail: 537,638,400
    // frames of stereo float, 4.3 GB.
    constexpr int kRate = 384000;
    constexpr int kRampFrames = kRate / 10;
    constexpr int64_t kOutputFrames = kRampFrames + int64_t{1400} * kRate;
    std::vector<double> ramp(kRampFrames);
    for (int i = 0; i < kRampFrames; ++i)
        ramp[static_cast<size_t>(i)] = 0.5 * i / kRampFrames;
    WriteAudio(PathFor("ramp.wav"), kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {ramp, ramp});
    // Both sections off and no oversampling: the output is the input.
    const Outcome outcome = Run({"render", PathFor("ramp.wav"), PathFor("big.wav"), "--tail", "1400", "--set",
                                 "Mixer Enabled=off", "--set", "Tape Enabled=off", "--set", "Oversampling=None"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GT(std::filesystem::file_size(PathFor("big.wav")), kFourGiB);

    SF_INFO info{};
    SNDFILE* file = sf_open(PathFor("big.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    EXPECT_EQ(info.frames, kOutputFrames);
    std::vector<float> start(2 * kRampFrames);
    EXPECT_EQ(sf_readf_float(file, start.data(), kRampFrames), kRampFrames);
    for (int i = 0; i < kRampFrames; i += 997)
        EXPECT_NEAR(start[static_cast<size_t>(2 * i + 1)], ramp[static_cast<size_t>(i)], 1e-6) << i;
    // The last frames, beyond 4 GiB, are there.
    std::vector<float> end(2 * 1000, 1.0f);
    EXPECT_EQ(sf_seek(file, kOutputFrames - 1000, SEEK_SET), kOutputFrames - 1000);
    EXPECT_EQ(sf_readf_float(file, end.data(), 1000), 1000);
    EXPECT_EQ(sf_readf_float(file, end.data(), 1), 0);
    sf_close(file);
    std::filesystem::remove(PathFor("big.wav"));
}

} // namespace
