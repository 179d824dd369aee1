#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/audiofiles/AudioFileReader.h"
#include "host/audiofiles/DurationText.h"
#include "host/common/HostError.h"
#include "host/commands/RealTimePlayer.h"
#include "tests/host/HostTestFiles.h"
#include "tests/host/Mp3Streams.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = kRate * 2;

// Noise, which a lossy encoder spreads over many pages.
std::vector<double> Noise(int frames)
{
    return NoiseThenTone(frames, frames, kRate, 0.5, 0.0, true);
}

// One page of an Ogg file: where it starts and its bytes.
struct OggPage
{
    size_t at;
    std::string bytes;
};

std::vector<OggPage> OggPagesOf(const std::string& file)
{
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= file.size();)
    {
        const auto segments = static_cast<unsigned char>(file[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            size += static_cast<unsigned char>(file[at + 27 + i]);
        pages.push_back({at, file.substr(at, size)});
        at += size;
    }
    return pages;
}

std::string Joined(const std::vector<OggPage>& pages)
{
    std::string file;
    for (const OggPage& page : pages)
        file += page.bytes;
    return file;
}

void SetLittleEndian(std::string& page, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        page[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The page's checksum made anew, bit by bit as the Ogg format defines it.
void Reseal(std::string& page)
{
    SetLittleEndian(page, 22, 0, 4);
    uint32_t crc = 0;
    for (char byte : page)
    {
        crc ^= static_cast<uint32_t>(static_cast<unsigned char>(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    SetLittleEndian(page, 22, crc, 4);
}

int64_t Granule(const OggPage& page)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(page.bytes[6 + static_cast<size_t>(i)]);
    return static_cast<int64_t>(value);
}

// The last page with its granule position made `granule`.
std::string WithLastGranule(std::vector<OggPage> pages, uint64_t granule)
{
    SetLittleEndian(pages.back().bytes, 6, granule, 8);
    Reseal(pages.back().bytes);
    return Joined(pages);
}

std::string ErrorReading(const std::string& path)
{
    try
    {
        ReadAudio(path);
    }
    catch (const HostError& error)
    {
        return error.what();
    }
    return "";
}

class InputFaultsTest : public HostTestFiles
{
protected:
    // A whole Ogg file of the codec's, written by libsndfile; its pages.
    std::vector<OggPage> WriteOgg(const std::string& name, int codec)
    {
        WriteAudio(PathFor(name), kRate, SF_FORMAT_OGG | codec, {Noise(kFrames)});
        return OggPagesOf(FileBytes(PathFor(name)));
    }
};

TEST_F(InputFaultsTest, AnOggStreamWhoseLengthGoesBackOrIsMissingIsDamaged)
{
    for (const int codec : {SF_FORMAT_VORBIS, SF_FORMAT_OPUS})
    {
        SCOPED_TRACE(codec);
        const std::vector<OggPage> pages = WriteOgg("whole.ogg", codec);
        ASSERT_GE(pages.size(), 4u);
        const OggPage& last = pages.back();
        const std::string at = std::to_string(last.at);
        struct Case
        {
            std::string bytes;
            std::string message;
        };
        const Case cases[] = {
            {WithLastGranule(pages, 1000), "is damaged: its Ogg page at byte " + at +
                                               " puts the stream's end at sample 1000, before the " +
                                               std::to_string(Granule(pages[pages.size() - 2])) +
                                               " of the page before it"},
            {WithLastGranule(pages, ~uint64_t{0}),
             "is damaged: its last Ogg page, at byte " + at + ", gives no length for the stream"},
        };
        for (const Case& c : cases)
        {
            WriteBytes(PathFor("in.ogg"), c.bytes);
            const std::string error = ErrorReading(PathFor("in.ogg"));
            EXPECT_NE(error.find("audio file '" + PathFor("in.ogg") + "' " + c.message), std::string::npos) << error;
        }
    }
}

TEST_F(InputFaultsTest, OggRefusalsNameTheirCause)
{
    const std::vector<OggPage> first = WriteOgg("first.ogg", SF_FORMAT_VORBIS);
    std::vector<OggPage> second = WriteOgg("second.ogg", SF_FORMAT_VORBIS);
    // The second stream under a serial number of its own.
    for (OggPage& page : second)
    {
        SetLittleEndian(page.bytes, 14, 0x5EC0D, 4);
        Reseal(page.bytes);
    }
    // Grouped: both streams' first pages, then the rest of each.
    std::vector<OggPage> grouped = {first[0], second[0]};
    grouped.insert(grouped.end(), first.begin() + 1, first.end());
    grouped.insert(grouped.end(), second.begin() + 1, second.end());
    // One byte of the third page's body changed.
    std::vector<OggPage> flipped = first;
    flipped[2].bytes.back() = static_cast<char>(~flipped[2].bytes.back());

    struct Case
    {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"grouped.ogg", Joined(grouped),
         "is a grouped (multiplexed) Ogg file, 2 streams side by side, of which only the first would be read"},
        {"chained.ogg", Joined(first) + Joined(second),
         "is a chained Ogg file, 2 streams one after another, of which only the first would be read"},
        {"flipped.ogg", Joined(flipped),
         "is damaged: its Ogg page at byte " + std::to_string(first[2].at) + " fails its checksum"},
        {"junk.ogg", Joined(first) + "OggX" + Joined(second),
         "is damaged: its Ogg pages break off at byte " + std::to_string(Joined(first).size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(PathFor(c.name), c.bytes);
        const std::string error = ErrorReading(PathFor(c.name));
        EXPECT_NE(error.find(PathFor(c.name) + "' " + c.message), std::string::npos) << error;
    }
}

TEST_F(InputFaultsTest, BytesBehindTheLastOggPageAreNamed)
{
    // A tag behind the whole stream keeps libsndfile from its last page.
    const std::string whole = Joined(WriteOgg("whole.ogg", SF_FORMAT_VORBIS));
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    WriteBytes(PathFor("tagged.ogg"), whole + id3v1);
    const std::string error = ErrorReading(PathFor("tagged.ogg"));
    EXPECT_NE(error.find(PathFor("tagged.ogg") + "' has 128 bytes that are no Ogg page behind its last page, at byte " +
                         std::to_string(whole.size()) + " (a tag, perhaps), past which libsndfile finds no length"),
              std::string::npos)
        << error;
}

TEST_F(InputFaultsTest, AWavWhoseByteRateIsOffIsReadWhole)
{
    WriteAudio(PathFor("in.wav"), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {Noise(kFrames), Noise(kFrames)});
    std::string wav = FileBytes(PathFor("in.wav"));
    // The byte rate, 16 bytes into the fmt chunk, 100 above rate x 4.
    SetLittleEndian(wav, wav.find("fmt ") + 16, kRate * 4 + 100, 4);
    WriteBytes(PathFor("byte-rate.wav"), wav);
    EXPECT_EQ(ErrorReading(PathFor("byte-rate.wav")), "");
    EXPECT_EQ(AudioFileReader(PathFor("byte-rate.wav")).Frames(), kFrames);
}

// libsndfile logs some containers' sizes as indented header fields (an AU
// file's data size, an 8SVX file's BODY chunk): a cut file is still cut.
TEST_F(InputFaultsTest, ACutFileWhoseSizeIsLoggedAsAFieldIsCutShort)
{
    const struct
    {
        const char* name;
        int format;
        // Whether the container's own length (the IFF's FORM) is set to the
        // bytes that are there, so that only the audio's size claims more.
        bool containerFits;
    } cases[] = {
        {"cut.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, false},
        {"cut.iff", SF_FORMAT_SVX | SF_FORMAT_PCM_16, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAudio(PathFor(c.name), kRate, c.format, {Noise(kFrames)});
        std::string bytes = FileBytes(PathFor(c.name));
        bytes.resize(bytes.size() * 6 / 10);
        if (c.containerFits)
        {
            // FORM's size, big-endian, counts the bytes behind it.
            const auto size = static_cast<uint32_t>(bytes.size() - 8);
            for (int i = 0; i < 4; ++i)
                bytes[4 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * (3 - i))) & 0xFF);
        }
        WriteBytes(PathFor(c.name), bytes);
        const std::string error = ErrorReading(PathFor(c.name));
        EXPECT_NE(error.find("is cut short: its header announces more audio than the file holds"), std::string::npos)
            << error;
    }
}

// Taggers put ID3v2 tags in front of FLAC files (and of others libsndfile
// reads past such a tag): what follows the tag decides the format.
TEST_F(InputFaultsTest, AFileOfAnotherFormatBehindAnId3v2TagIsReadAsThatFormat)
{
    // A title frame, then padding; the tag's size (syncsafe) counts both.
    const std::string body = std::string("TIT2\x00\x00\x00\x06\x00\x00\x00title", 16) + std::string(64, '\0');
    const std::string tag = std::string("ID3\x03\x00\x00\x00\x00", 8) + static_cast<char>(body.size() >> 7) +
                            static_cast<char>(body.size() & 0x7F) + body;
    const struct
    {
        const char* name;
        int format;
    } cases[] = {
        {"tagged.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"tagged.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAudio(PathFor(c.name), kRate, c.format, {Noise(kFrames)});
        WriteBytes(PathFor(c.name), tag + FileBytes(PathFor(c.name)));
        EXPECT_EQ(ErrorReading(PathFor(c.name)), "");
        EXPECT_EQ(AudioFileReader(PathFor(c.name)).Format() & SF_FORMAT_TYPEMASK, c.format & SF_FORMAT_TYPEMASK);
    }
}

TEST_F(InputFaultsTest, ALoopIsReadAsItsAudioArrivesNotAsItsHeaderClaims)
{
    // FLAC's total-samples field (36 bits, ending its STREAMINFO's 18th
    // byte) and an Ogg last page, each claiming far more than is there.
    WriteAudio(PathFor("in.flac"), kRate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, {Noise(kFrames)});
    std::string flac = FileBytes(PathFor("in.flac"));
    const uint64_t claim = uint64_t{1} << 35;
    flac[21] = static_cast<char>((flac[21] & 0xF0) | static_cast<char>(claim >> 32));
    for (size_t i = 0; i < 4; ++i)
        flac[22 + i] = static_cast<char>((claim >> (24 - 8 * i)) & 0xFF);
    WriteBytes(PathFor("claims.flac"), flac);
    WriteBytes(PathFor("claims.ogg"), WithLastGranule(WriteOgg("in.ogg", SF_FORMAT_VORBIS), uint64_t{1} << 27));
    for (const char* name : {"claims.flac", "claims.ogg"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(AudioFileReader(PathFor(name)).Frames() > kFrames * 1000, true);
        try
        {
            LoadLoopSignal(PathFor(name));
            ADD_FAILURE() << "loaded";
        }
        catch (const HostError& error)
        {
            EXPECT_NE(std::string(error.what()).find("is cut short or damaged: its audio breaks off after 2.00 s"),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST_F(InputFaultsTest, APipeIsNamedAsOne)
{
    const std::string fifo = PathFor("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer holds it open with as many bytes waiting as it takes, so
    // that no open or read of a header blocks.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string text(4096, 'x');
    while (write(writer, text.data(), text.size()) > 0)
    {
    }
    const std::string error = ErrorReading(fifo);
    EXPECT_NE(error.find("cannot read audio file '" + fifo + "': it is a pipe, "), std::string::npos) << error;
    close(writer);
}

TEST(DurationTextTest, AmountsThatReadAlikeGiveTheirFrames)
{
    struct Case
    {
        int64_t first;
        int64_t second;
        const char* firstText;
        const char* secondText;
    };
    const Case cases[] = {
        // 3.0300 s and 3.0295 s both print as 3.03 s.
        {133623, 133601, "3.03 s (133623 frames)", "3.03 s (133601 frames)"},
        {132300, 66150, "3.00 s", "1.50 s"},
        {44100, 44100, "1.00 s", "1.00 s"},
    };
    for (const Case& c : cases)
    {
        const auto [first, second] = DistinctSeconds(c.first, c.second, 44100);
        EXPECT_EQ(first, c.firstText);
        EXPECT_EQ(second, c.secondText);
    }
}

} // namespace
