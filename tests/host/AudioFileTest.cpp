/*
 * Checks AudioFileWriter and AudioFileReader against files in a temporary folder. Double samples
 * written in two blocks must come back exactly, and AudioFileWriter::FormatFor must pick the
 * container from the path's extension. Paths that cannot be read or written must raise HostError.
 * The fixture makes its folder when it is constructed, naming it from gtest's random seed and the
 * running test's name, and TearDown removes the folder with everything in it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/AudioFileReader.h"
#include "host/AudioFileWriter.h"
#include "host/HostError.h"

namespace {

class AudioFileTest : public ::testing::Test
{
protected:
    std::string PathFor(const std::string& name) { return (directory / name).string(); }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // Initialised as each test's fixture is built, when current_test_info already names the
    // running test, so every test gets a folder of its own.
    std::filesystem::path directory = [] {
        auto path = std::filesystem::temp_directory_path() /
                    ("vellumbra-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
        return path;
    }();
};

TEST_F(AudioFileTest, WriteThenReadGivesTheSamplesBack)
{
    const std::string path = PathFor("round.wav");
    const int frames = 10000;
    std::vector<double> left(frames), right(frames);
    for (int i = 0; i < frames; ++i)
    {
        // A sawtooth over 200 frames running from -0.5 up to 0.495 in steps of 0.005; right is its
        // inverse at a quarter of the size.
        left[i] = (i % 200) / 200.0 - 0.5;
        right[i] = -left[i] * 0.25;
    }
    {
        // The inner block destroys the writer before the reader opens the same path.
        AudioFileWriter writer(path, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
        const double* channels[] = {left.data(), right.data()};
        // Two calls, 3000 frames then 7000, so the reader sees all 10000 frames in order only if
        // the second block follows the first.
        writer.Write(channels, 3000);
        const double* rest[] = {left.data() + 3000, right.data() + 3000};
        writer.Write(rest, frames - 3000);
    }
    AudioFileReader reader(path);
    EXPECT_EQ(reader.SampleRate(), 44100);
    EXPECT_EQ(reader.Channels(), 2);
    EXPECT_EQ(reader.Frames(), frames);
    std::vector<double> readLeft(frames + 10), readRight(frames + 10);
    double* channels[] = {readLeft.data(), readRight.data()};
    // Asking for 10 frames more than the file holds must return only the 10000 that are there; the
    // Read after them returns 0.
    EXPECT_EQ(reader.Read(channels, frames + 10), frames);
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_EQ(readLeft[i], left[i]) << i;
        ASSERT_EQ(readRight[i], right[i]) << i;
    }
    EXPECT_EQ(reader.Read(channels, 10), 0);
}

TEST_F(AudioFileTest, OutputFormatFollowsTheExtension)
{
    const int pcm16Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    struct Case
    {
        const char* path;
        int expected;
    };
    // Upper-case extensions count, a path without an extension falls back to the format passed in,
    // and a folder named .flac does not make its file FLAC.
    const Case cases[] = {
        {"out.wav", pcm16Wav},
        {"out.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out", pcm16Wav},
        {"dir.flac/out", pcm16Wav},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioFileWriter::FormatFor(c.path, pcm16Wav, 48000, 2), c.expected) << c.path;
    // FLAC cannot hold floating point: it falls back to 24-bit integers.
    EXPECT_EQ(AudioFileWriter::FormatFor("x.flac", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2),
              SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

TEST_F(AudioFileTest, UnreadableFilesAreReportedByName)
{
    const std::string text = PathFor("notes.txt");
    std::ofstream(text) << "not audio at all";
    const std::string truncated = PathFor("cut.wav");
    std::ofstream(truncated, std::ios::binary) << "RIFF\x10\x00\x00\x00WAVEfmt ";
    // A missing file, plain text, a WAV header cut off after its fmt tag, and the folder itself:
    // each must throw HostError whose text contains the path.
    for (const std::string& path : {PathFor("missing.wav"), text, truncated, directory.string()})
    {
        try
        {
            AudioFileReader reader(path);
            ADD_FAILURE() << "opened " << path;
        }
        catch (const HostError& error)
        {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST_F(AudioFileTest, UnwritableTargetIsReported)
{
    EXPECT_THROW(AudioFileWriter(PathFor("no/such/dir/out.wav"), 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                 HostError);
    // Vorbis encoding in a WAV container must also be refused at construction.
    EXPECT_THROW(AudioFileWriter(PathFor("x.wav"), 48000, 2, SF_FORMAT_WAV | SF_FORMAT_VORBIS), HostError);
}

} // namespace
