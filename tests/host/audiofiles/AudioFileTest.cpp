/*
 * Tests the audio file layer. AudioFileWriter and AudioFileReader must round-trip samples exactly.
 * OutputFormatFor must pick the format from the extension, the --format request and the source
 * format. CheckOutputFormat, and the host's generate command for rates a lossy encoder does not
 * take, must refuse early. The tests also cover format names, clip counting, and HostError for
 * files that cannot be read or written. HostTestFiles gives each test a fresh folder and Run for
 * calling the host in-process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "host/audiofiles/AudioFileReader.h"
#include "host/audiofiles/AudioFileWriter.h"
#include "host/common/HostError.h"
#include "host/audiofiles/OutputFormat.h"
#include "tests/host/HostTestFiles.h"

namespace {

// Empty: it only gives these tests their suite name, which HostTestFiles puts into each test's
// folder name.
class AudioFileTest : public HostTestFiles
{
};

TEST_F(AudioFileTest, WriteThenReadGivesTheSamplesBack)
{
    const std::string path = PathFor("round.wav");
    const int frames = 10000;
    std::vector<double> left(frames), right(frames);
    for (int i = 0; i < frames; ++i)
    {
        left[i] = (i % 200) / 200.0 - 0.5;
        right[i] = -left[i] * 0.25;
    }
    {
        AudioFileWriter writer(path, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
        const double* channels[] = {left.data(), right.data()};
        writer.Write(channels, 3000);
        const double* rest[] = {left.data() + 3000, right.data() + 3000};
        writer.Write(rest, frames - 3000);
        // Finish must come before reading, because a writer destroyed without it leaves no file,
        // as the clipping test checks.
        writer.Finish();
    }
    AudioFileReader reader(path);
    EXPECT_EQ(reader.SampleRate(), 44100);
    EXPECT_EQ(reader.Channels(), 2);
    EXPECT_EQ(reader.Frames(), frames);
    std::vector<double> readLeft(frames + 10), readRight(frames + 10);
    double* channels[] = {readLeft.data(), readRight.data()};
    // Asks for 10 frames more than are there; only 10000 come back, and the Read after them
    // returns 0.
    EXPECT_EQ(reader.Read(channels, frames + 10), frames);
    for (int i = 0; i < frames; ++i)
    {
        ASSERT_EQ(readLeft[i], left[i]) << i;
        ASSERT_EQ(readRight[i], right[i]) << i;
    }
    EXPECT_EQ(reader.Read(channels, 10), 0);
}

TEST_F(AudioFileTest, OutputFormatFollowsTheExtensionAndTheRequest)
{
    const int pcm16Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int floatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    struct Case
    {
        const char* path;
        std::optional<SampleFormat> requested;
        int source;
        int expected;
    };
    // For example, a double WAV source written to out.flac gives 24-bit FLAC because FLAC holds no
    // floats, and a Vorbis source written to out.wav gives float WAV. Only the last path
    // component's extension counts, as dir.flac/out.w64 shows.
    const Case cases[] = {
        // Without --format the input's sample format stays where it fits.
        {"out.wav", std::nullopt, pcm16Wav, pcm16Wav},
        {"out.WAV", std::nullopt, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"out.wav", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
        {"out.flac", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.flac", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_ULAW, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.flac", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.flac", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_FLAC | SF_FORMAT_PCM_S8},
        {"out.w64", std::nullopt, SF_FORMAT_AIFF | SF_FORMAT_ALAW, SF_FORMAT_W64 | SF_FORMAT_ALAW},
        // 8-bit stays 8-bit, signed or unsigned as the container stores it:
        // AIFF, CAF and AU hold signed samples, WAV and Wave64 unsigned ones.
        {"out.aiff", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"out.aif", std::nullopt, SF_FORMAT_W64 | SF_FORMAT_PCM_U8, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"out.caf", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_CAF | SF_FORMAT_PCM_S8},
        {"out.au", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_AU | SF_FORMAT_PCM_S8},
        {"out.wav", std::nullopt, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"out.w64", std::nullopt, SF_FORMAT_AU | SF_FORMAT_PCM_S8, SF_FORMAT_W64 | SF_FORMAT_PCM_U8},
        {"out.wav", std::nullopt, SF_FORMAT_OGG | SF_FORMAT_VORBIS, floatWav},
        {"out.FLAC", std::nullopt, pcm16Wav, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"out.flac", std::nullopt, floatWav, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.aiff", std::nullopt, pcm16Wav, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.aif", std::nullopt, floatWav, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"out.caf", std::nullopt, SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_CAF | SF_FORMAT_PCM_32},
        {"out.ogg", std::nullopt, pcm16Wav, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"dir.flac/out.w64", std::nullopt, pcm16Wav, SF_FORMAT_W64 | SF_FORMAT_PCM_16},
        // --format wins over the input's.
        {"out.wav", SampleFormat::kInt24, floatWav, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"out.wav", SampleFormat::kFloat, pcm16Wav, floatWav},
        {"out.au", SampleFormat::kInt32, pcm16Wav, SF_FORMAT_AU | SF_FORMAT_PCM_32},
        {"out.flac", SampleFormat::kInt16, floatWav, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputFormatFor(c.path, c.requested, c.source, 48000, 2), c.expected) << c.path;
}

TEST_F(AudioFileTest, OutputsNothingWritesAreRefusedBeforeAnyWork)
{
    struct Case
    {
        const char* path;
        std::optional<SampleFormat> requested;
        const char* message;
    };
    const Case cases[] = {
        {"out", std::nullopt, "'out' has no extension"},
        {"out.xyz", std::nullopt, "no format for '.xyz' files"},
        {"out.wav.txt", std::nullopt, "no format for '.txt' files"},
        {"out.flac", SampleFormat::kFloat, "FLAC holds --format 16 or 24, not float"},
        {"out.flac", SampleFormat::kInt32, "FLAC holds --format 16 or 24, not 32"},
        {"out.ogg", SampleFormat::kInt16, "--format does not apply to Ogg Vorbis"},
    };
    for (const Case& c : cases)
    {
        try
        {
            // CheckOutputFormat takes only the path and the request, so these refusals come as
            // UsageError before any rate or channel count is known.
            CheckOutputFormat(c.path, c.requested);
            ADD_FAILURE() << c.path << " accepted";
        }
        catch (const UsageError& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // A format that cannot hold the rate is refused once the rate is known.
    EXPECT_THROW(OutputFormatFor("out.flac", std::nullopt, SF_FORMAT_WAV, 48000, 9), HostError);
}

// Rates the lossy encoders take: MP3 its nine rates up to 48 kHz, Vorbis up
// to 200 kHz. Others are refused before any work, naming the rate, and
// nothing is written.
TEST_F(AudioFileTest, ALossyOutputRefusesARateItsEncoderDoesNotTake)
{
    struct Case
    {
        const char* extension;
        int rate;
        const char* refusal; // empty when taken
    };
    const Case cases[] = {
        {".ogg", 8000, ""},
        {".ogg", 200000, ""},
        {".ogg", 200001, "Ogg Vorbis does not hold 2 channels at 200001 Hz"},
        {".ogg", 384000, "Ogg Vorbis does not hold 2 channels at 384000 Hz"},
        {".ogg", 768000, "Ogg Vorbis does not hold 2 channels at 768000 Hz"},
        {".mp3", 11025, ""},
        {".mp3", 12000, ""},
        {".mp3", 44000, "MP3 does not hold 2 channels at 44000 Hz"},
        {".mp3", 96000, "MP3 does not hold 2 channels at 96000 Hz"},
    };
    for (const Case& c : cases)
    {
        // WritableExtensions lists what this build can write; rows for an extension not in it are
        // skipped, so the MP3 rows run only where .mp3 is listed.
        if (WritableExtensions().find(c.extension) == std::string::npos)
            continue;
        SCOPED_TRACE(std::string(c.extension) + " at " + std::to_string(c.rate));
        const std::string out = PathFor(std::string("out") + c.extension);
        // The host's generate command writes 0.05 s at the row's rate; the refusal texts show that
        // it writes 2 channels.
        const Outcome outcome = Run({"generate", out, "--rate", std::to_string(c.rate), "--seconds", "0.05"});
        const std::string refusal = c.refusal;
        EXPECT_EQ(outcome.status, refusal.empty() ? 0 : 1);
        // A refused rate must leave no file behind, and a rate that is taken must leave one.
        EXPECT_EQ(std::filesystem::exists(out), refusal.empty());
        if (!refusal.empty())
        {
            EXPECT_NE(outcome.err.find(refusal), std::string::npos) << outcome.err;
        }
        // Rows of one extension reuse the same name, so the file is removed before the next row's
        // exists check.
        std::filesystem::remove(out);
    }
}

TEST_F(AudioFileTest, FormatsAreNamedByEncodingAndContainer)
{
    // Each name is the encoding, then the container: 8-bit whether signed or unsigned, float for
    // 32-bit float, 64-bit float for double, and Vorbis alone as Ogg Vorbis.
    const std::pair<int, const char*> cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "8-bit WAV"},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "8-bit AIFF"},
        {SF_FORMAT_AU | SF_FORMAT_ULAW, "µ-law AU"},
        {SF_FORMAT_CAF | SF_FORMAT_ALAW, "A-law CAF"},
        {SF_FORMAT_W64 | SF_FORMAT_DOUBLE, "64-bit float Wave64"},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "float WAV"},
        {SF_FORMAT_RF64 | SF_FORMAT_PCM_24, "24-bit RF64"},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"},
    };
    for (const auto& [format, name] : cases)
        EXPECT_EQ(FormatName(format), name);
}

TEST_F(AudioFileTest, ClippedSamplesAreCountedInIntegerFormatsOnly)
{
    // Two samples at full scale, two beyond it, one just below.
    const std::vector<double> samples = {0.5, 1.0, -1.0, 1.5, -0.999, -7.0, 0.0};
    const double* channels[] = {samples.data()};
    struct Case
    {
        int format;
        int64_t clipped;
    };
    const Case cases[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4},
                          {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 4},
                          {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 4},
                          {SF_FORMAT_AU | SF_FORMAT_ULAW, 4},
                          {SF_FORMAT_CAF | SF_FORMAT_ALAW, 4},
                          {SF_FORMAT_W64 | SF_FORMAT_DOUBLE, 0},
                          {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 4},
                          {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
                          {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0}};
    for (const Case& c : cases)
    {
        // Each case reuses the name clip and drops its writer unfinished at the end of the loop
        // body.
        AudioFileWriter writer(PathFor("clip"), 48000, 1, c.format);
        writer.Write(channels, static_cast<int64_t>(samples.size()));
        EXPECT_EQ(writer.ClippedSamples(), c.clipped) << std::hex << c.format;
    }
    // Never finished: nothing was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(directory));
}

TEST_F(AudioFileTest, UnreadableFilesAreReportedByName)
{
    const std::string text = PathFor("notes.txt");
    std::ofstream(text) << "not audio at all";
    const std::string truncated = PathFor("cut.wav");
    std::ofstream(truncated, std::ios::binary) << "RIFF\x10\x00\x00\x00WAVEfmt ";
    // A missing file, plain text, a WAV header cut off after its fmt tag, and the folder itself:
    // each must fail with HostError whose text includes the path.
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
    // Construction must throw HostError both for a path inside folders that do not exist and for
    // Vorbis encoding in a WAV container.
    EXPECT_THROW(AudioFileWriter(PathFor("no/such/dir/out.wav"), 48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT),
                 HostError);
    EXPECT_THROW(AudioFileWriter(PathFor("x.wav"), 48000, 2, SF_FORMAT_WAV | SF_FORMAT_VORBIS), HostError);
}

} // namespace
