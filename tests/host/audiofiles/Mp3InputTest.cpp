#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/audiofiles/AudioFileReader.h"
#include "host/common/HostError.h"
#include "host/audiofiles/OutputFormat.h"
#include "host/commands/RealTimePlayer.h"
#include "tests/host/HostTestFiles.h"
#include "tests/host/Mp3Streams.h"

namespace {

constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
constexpr double kNoisePeak = 0.8;

double Rms(const std::vector<double>& samples, int64_t from, int64_t to)
{
    double sum = 0.0;
    for (int64_t i = from; i < to; ++i)
        sum += samples[static_cast<size_t>(i)] * samples[static_cast<size_t>(i)];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The RMS level of a stretch of noise or tone as written, which a good
// encoder keeps within a few per cent.
double WrittenRms(bool noise, double tonePeak)
{
    return noise ? kNoisePeak / std::sqrt(3.0) : tonePeak / std::sqrt(2.0);
}

int64_t LibsndfileFrames(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    return info.frames;
}

// Reads the whole file, asking for more than it holds.
std::vector<std::vector<double>> ReadAll(AudioFileReader& reader, int64_t frames)
{
    std::vector<std::vector<double>> samples(static_cast<size_t>(reader.Channels()),
                                             std::vector<double>(static_cast<size_t>(frames + 10000)));
    std::vector<double*> pointers = ChannelPointers(samples);
    const int64_t read = reader.Read(pointers.data(), frames + 10000);
    EXPECT_EQ(read, frames);
    EXPECT_EQ(reader.Read(pointers.data(), 1), 0);
    for (auto& channel : samples)
        channel.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
    return samples;
}

std::string ErrorOpeningAndReading(const std::string& path)
{
    try
    {
        AudioFileReader reader(path);
        ReadAll(reader, reader.Frames());
    }
    catch (const HostError& error)
    {
        return error.what();
    }
    return "";
}

class Mp3InputTest : public HostTestFiles
{
protected:
    void SetUp() override
    {
        if (WritableExtensions().find(".mp3") == std::string::npos)
            GTEST_SKIP() << "the installed libsndfile writes no MP3";
    }

    // An MP3 as the host writes it, of noise and then a tone (or the other
    // way round) on every channel; its bytes.
    std::string WriteMp3(const std::string& name, int rate, int channels, int frames, int split, bool noiseFirst,
                         double tonePeak)
    {
        const std::vector<double> samples = NoiseThenTone(frames, split, rate, kNoisePeak, tonePeak, noiseFirst);
        WriteAudio(PathFor(name), rate, kMp3, std::vector<std::vector<double>>(static_cast<size_t>(channels), samples));
        return FileBytes(PathFor(name));
    }
};

TEST_F(Mp3InputTest, StreamsWithoutLengthHeaderAreReadToTheirLastFrame)
{
    // libsndfile estimates the length of such a stream from its size and its
    // first frame's bit rate: noise first makes the estimate far too short,
    // silence first far too long.
    struct Case
    {
        const char* name;
        int rate;
        int channels;
        double seconds;
        double split;
        bool noiseFirst;
        double tonePeak;
        bool estimateShort;
    };
    const Case cases[] = {
        {"loud-start.mp3", 44100, 2, 4.0, 0.5, true, 0.05, true},
        {"quiet-start.mp3", 44100, 2, 1.0, 0.5, false, 0.0, false},
        // MPEG-2: 576 samples a frame.
        {"mono-22050.mp3", 22050, 1, 1.1, 0.55, false, 0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int frames = static_cast<int>(c.seconds * c.rate);
        const int split = static_cast<int>(c.split * c.rate);
        const std::string stream = WithoutFirstFrame(WriteMp3(c.name, c.rate, c.channels, frames, split, c.noiseFirst,
                                                              c.tonePeak));
        const std::string path = PathFor(std::string("bare-") + c.name);
        WriteBytes(path, stream);
        const std::optional<int64_t> held = MpegSamples(stream);
        ASSERT_TRUE(held.has_value());
        // Encoder delay and padding come on top of what was written.
        EXPECT_GE(*held, frames);
        EXPECT_LT(*held, frames + 3 * 1152);
        if (c.estimateShort)
        {
            EXPECT_LT(LibsndfileFrames(path), *held * 3 / 4);
        }
        else
        {
            EXPECT_GT(LibsndfileFrames(path), *held * 5 / 4);
        }

        AudioFileReader reader(path);
        EXPECT_EQ(reader.Frames(), *held);
        EXPECT_EQ(reader.Channels(), c.channels);
        EXPECT_EQ(reader.SampleRate(), c.rate);
        EXPECT_EQ(reader.Format(), kMp3);
        const auto samples = ReadAll(reader, *held);
        ASSERT_EQ(static_cast<int64_t>(samples[0].size()), *held);
        // Both parts are there at their levels: the last tenth of a second
        // before the written end, and the one before the split.
        const int tenth = c.rate / 10;
        for (const auto& channel : samples)
        {
            const double first = WrittenRms(c.noiseFirst, c.tonePeak);
            const double last = WrittenRms(!c.noiseFirst, c.tonePeak);
            EXPECT_NEAR(Rms(channel, split - 2 * tenth, split - tenth), first, 0.1 * first + 1e-4);
            EXPECT_NEAR(Rms(channel, frames - 2 * tenth, frames - tenth), last, 0.1 * last + 1e-4);
        }
    }
}

TEST_F(Mp3InputTest, TheHostsOwnMp3ReadsBackAtTheLengthWritten)
{
    // Its header frame gives the encoder's delay and padding, which the
    // decoder drops.
    struct Case
    {
        int rate;
        int channels;
        int frames;
    };
    const Case cases[] = {{44100, 2, 44100}, {48000, 1, 12345}, {22050, 1, 25920}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        const std::string stream = WriteMp3("own.mp3", c.rate, c.channels, c.frames, c.frames / 2, true, 0.25);
        const std::optional<int64_t> held = MpegSamples(stream, MpegFrameAt(stream, 0)->bytes);
        ASSERT_TRUE(held.has_value());
        EXPECT_GT(*held, c.frames);
        AudioFileReader reader(PathFor("own.mp3"));
        EXPECT_EQ(reader.Frames(), c.frames);
        const auto samples = ReadAll(reader, c.frames);
        const int tenth = c.rate / 10;
        EXPECT_NEAR(Rms(samples[0], c.frames - tenth, c.frames), WrittenRms(false, 0.25), 0.01);
    }
}

TEST_F(Mp3InputTest, MpegBehindOtherLeadingBytesIsReadToItsLastFrame)
{
    const std::string stream = WithoutFirstFrame(WriteMp3("in.mp3", 44100, 2, 44100, 22050, false, 0.0));
    const std::optional<int64_t> held = MpegSamples(stream);
    ASSERT_TRUE(held.has_value());
    WriteBytes(PathFor("padded.mp3"), std::string(100, '\0') + stream);
    AudioFileReader reader(PathFor("padded.mp3"));
    EXPECT_EQ(reader.Frames(), *held);
    ReadAll(reader, *held);
}

TEST_F(Mp3InputTest, CutOrDamagedStreamsAreRefusedInOneSentence)
{
    const std::string whole = WriteMp3("whole.mp3", 44100, 2, 44100, 22050, true, 0.25);
    const std::string bare = WithoutFirstFrame(whole);
    // 4 KiB of zeros inside: no frame header within the decoder's reach.
    std::string zeroed = bare;
    zeroed.replace(bare.size() / 4, 4096, 4096, '\0');
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The header frame without its LAME part (whose "LAME" tag gives the
    // encoder's delay): the Xing part still gives the frame count. In
    // MPEG-2 mono too, whose side information is shorter.
    const auto withoutLame = [](std::string stream) {
        const size_t lame = stream.find("LAME");
        EXPECT_LT(lame, MpegFrameAt(stream, 0)->bytes);
        stream.replace(lame, 4, 4, '\0');
        return stream;
    };
    const std::string xingOnly = withoutLame(whole);
    const std::string monoXingOnly = withoutLame(WriteMp3("mono.mp3", 22050, 1, 22050, 11025, true, 0.25));
    const Case cases[] = {
        {"cut.mp3", whole.substr(0, whole.size() / 2),
         "is cut short: its header announces 1.00 s of audio, the file holds only 0."},
        {"xing-cut.mp3", xingOnly.substr(0, xingOnly.size() / 2), "is cut short: its header announces 1.0"},
        {"mono-xing-cut.mp3", monoXingOnly.substr(0, monoXingOnly.size() / 2), "is cut short: its header announces 1.0"},
        {"zeroed.mp3", zeroed, "is damaged: its audio breaks off after 0."},
        {"one-header.mp3", bare.substr(0, 4), "it is damaged or no MPEG audio libmpg123 reads"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathFor(c.name);
        WriteBytes(path, c.bytes);
        const std::string error = ErrorOpeningAndReading(path);
        EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // Whole, the stream without the LAME part is read.
    WriteBytes(PathFor("xing-whole.mp3"), xingOnly);
    EXPECT_EQ(ErrorOpeningAndReading(PathFor("xing-whole.mp3")), "");
}

TEST_F(Mp3InputTest, AStreamWhoseSampleRateChangesPartWayIsRefused)
{
    // Two streams joined, 44.1 kHz then 48 kHz: the output has one rate.
    const std::string first = WriteMp3("first.mp3", 44100, 2, 44100, 22050, true, 0.25);
    const std::string second = WriteMp3("second.mp3", 48000, 2, 48000, 24000, true, 0.25);
    const std::string joined = PathFor("joined.mp3");
    WriteBytes(joined, first + second);
    const std::string error = ErrorOpeningAndReading(joined);
    EXPECT_NE(error.find("audio file '" + joined + "' changes its sample rate part-way, from 44100 Hz to 48000 Hz at 1.0"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("; the output has one rate: convert it to one rate first"), std::string::npos) << error;
    // The editor's player, which loads the whole file, refuses it alike.
    EXPECT_THROW(LoadLoopSignal(joined), HostError);
    // Two streams at one rate are one longer stream, loaded to their end.
    WriteBytes(PathFor("twice.mp3"), first + first);
    AudioFileReader reader(PathFor("twice.mp3"));
    const LoopSignal loop = LoadLoopSignal(PathFor("twice.mp3"));
    EXPECT_EQ(static_cast<int64_t>(loop.channels[0].size()), reader.Frames());
    EXPECT_GT(reader.Frames(), 2 * 44100);
}

TEST_F(Mp3InputTest, AVbriHeaderFrameGivesTheFrameCount)
{
    // The header frame is smaller than the average frame: an estimate from
    // the file's size and that frame runs long.
    const std::string stream = WriteMp3("vbr.mp3", 44100, 2, 3 * 44100, 44100, true, 0.05);
    const int64_t behind = *MpegSamples(stream, MpegFrameAt(stream, 0)->bytes) / 1152;
    const std::string whole = WithVbriHeaderFrame(stream, static_cast<uint32_t>(behind));
    ASSERT_LT(MpegFrameAt(whole, 0)->bytes * static_cast<size_t>(behind + 1), whole.size());
    WriteBytes(PathFor("whole.mp3"), whole);
    EXPECT_EQ(ErrorOpeningAndReading(PathFor("whole.mp3")), "");

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* announced;
    };
    const Case cases[] = {
        {"half.mp3", whole.substr(0, whole.size() / 2), "3.0"},
        {"claims-more.mp3", WithVbriHeaderFrame(stream, 0xFFFFFFFFu), "112195064.03 s"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(PathFor(c.name), c.bytes);
        const std::string error = ErrorOpeningAndReading(PathFor(c.name));
        EXPECT_NE(error.find("is cut short: its header announces " + std::string(c.announced)), std::string::npos)
            << error;
    }
}

TEST_F(Mp3InputTest, TheFrameWalkGoesPastJunkAndTagsAsTheDecoderDoes)
{
    const std::string first = WriteMp3("first.mp3", 44100, 2, 44100, 22050, true, 0.25);
    const std::string second = WriteMp3("second.mp3", 48000, 2, 48000, 24000, true, 0.25);
    // An ID3v2 tag of 32 bytes (its size in 7-bit bytes), an ID3v1 tag.
    const std::string id3v2 = std::string("ID3\x03\x00\x00\x00\x00\x00\x20", 10) + std::string(32, '\0');
    const std::string id3v1 = "TAG" + std::string(125, 'x');
    // Nine ID3v1 tags: more bytes than the junk the decoder looks past, but
    // it skips each tag whole.
    std::string id3v1s;
    for (int i = 0; i < 9; ++i)
        id3v1s += id3v1;
    for (const std::string& between : {std::string(1, '\0'), id3v1, id3v2, id3v1s})
    {
        SCOPED_TRACE(between.size());
        WriteBytes(PathFor("joined.mp3"), first + between + second);
        const std::string error = ErrorOpeningAndReading(PathFor("joined.mp3"));
        EXPECT_NE(error.find("changes its sample rate part-way, from 44100 Hz to 48000 Hz at 1.0"), std::string::npos)
            << error;
    }
    // Junk in front of a header frame without its LAME part, cut in half.
    std::string xingOnly = first;
    xingOnly.replace(xingOnly.find("LAME"), 4, 4, '\0');
    WriteBytes(PathFor("padded-cut.mp3"), std::string(2, '\0') + xingOnly.substr(0, xingOnly.size() / 2));
    // An ID3v2 tag whose size runs 10 bytes past its end, into the audio.
    const std::string shortTag = std::string("ID3\x03\x00\x00\x00\x00\x00\x28", 10) + "TIT2" +
                                 std::string("\x00\x00\x7f\xff\x00\x00", 6) + std::string(20, 'x');
    WriteBytes(PathFor("short-tag.mp3"), shortTag + first);
    testing::internal::CaptureStderr();
    const std::string error = ErrorOpeningAndReading(PathFor("padded-cut.mp3"));
    const std::string tagged = ErrorOpeningAndReading(PathFor("short-tag.mp3"));
    // libmpg123's own warnings stay off the host's standard error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(error.find("is cut short: its header announces 1.0"), std::string::npos) << error;
    EXPECT_EQ(tagged, "");
}

TEST_F(Mp3InputTest, AmountsThatReadAlikeInSecondsAreGivenInFramesToo)
{
    // The last frame missing: what is there differs from the announced by
    // less than a hundredth of a second after the encoder's padding.
    const std::string whole = WriteMp3("whole.mp3", 44100, 2, 3 * 44100, 44100, true, 0.25);
    WriteBytes(PathFor("last-frame.mp3"), whole.substr(0, whole.size() - MpegFrameAt(whole, 0)->bytes / 4));
    const std::string error = ErrorOpeningAndReading(PathFor("last-frame.mp3"));
    const std::string announces = "its header announces ", holds = "the file holds only ";
    ASSERT_NE(error.find(holds), std::string::npos) << error;
    const size_t from = error.find(announces) + announces.size();
    const std::string announced = error.substr(from, error.find(" of audio") - from);
    const std::string held = error.substr(error.find(holds) + holds.size(), announced.size());
    EXPECT_NE(announced, held) << error;
}

} // namespace
