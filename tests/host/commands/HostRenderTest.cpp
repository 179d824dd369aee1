/*
 * Runs the host's command-line entry end to end with the "render", "save-state" and "info"
 * commands. Each test writes its input files through PathFor, calls Run with an argument list, and
 * checks the exit status before reading back the output audio, the saved state or the printed
 * text. Small helpers build a two-channel impulse file, find the loudest frame, read the JSON part
 * of a saved state by parameter name, and split a printed table row into cells. The render tests
 * cover latency compensation, bit-exact bypass across containers and encodings, other rates and
 * tails, and the summary line. The state tests cover setting parameters by name with text or
 * numbers, and byte-identical save, load and save again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/audiofiles/AudioFileReader.h"
#include "host/states/StateFile.h"
#include "tests/host/HostTestFiles.h"

namespace {

// The impulse sits at frame 12000, which is 0.25 s at 48000 Hz; 30000 frames last 0.625 s.
constexpr int kRate = 48000;
constexpr int kImpulseAt = 12000;
constexpr int kFrames = 30000;

// Stereo: an impulse on the left, the same impulse a little lower on the
// right.
void WriteImpulse(const std::string& path, int channels = 2, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                  int rate = kRate)
{
    // Every channel starts silent; channel c gets 0.5 - 0.1c at kImpulseAt, so 0.5 on the left
    // (-6.0 dBFS) and 0.4 on the right (-8.0 dBFS), as the summary test expects.
    std::vector<std::vector<double>> samples(static_cast<size_t>(channels),
                                             std::vector<double>(kFrames, 0.0));
    for (int c = 0; c < channels; ++c)
        samples[static_cast<size_t>(c)][kImpulseAt] = 0.5 - 0.1 * c;
    WriteAudio(path, rate, format, samples);
}

// Returns the index of the largest magnitude, taking the first one on a tie; an empty vector gives
// 0, since max_element then returns end.
int LoudestFrame(const std::vector<double>& samples)
{
    const auto loudest = std::max_element(samples.begin(), samples.end(),
                                          [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    return static_cast<int>(loudest - samples.begin());
}

// The plain values in a saved state, by parameter name.
std::map<std::string, double> StateValues(const std::string& path)
{
    const auto bytes = ReadStateFile(path);
    // The state starts with a 4-byte little-endian length, so bytes {0x10, 0x01, 0, 0} give 272.
    // The top byte is widened to uint32_t before its shift by 24 so that a value of 128 or more
    // does not overflow the int it would otherwise be promoted to.
    const uint32_t length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // Only the `length` bytes after the prefix are parsed as JSON; bytes after them are left
    // alone, such as the four trailing bytes checked in the name-and-value test.
    const auto document = nlohmann::json::parse(bytes.begin() + 4, bytes.begin() + 4 + length);
    std::map<std::string, double> values;
    // Each entry of the "params" array needs a string "name" and a numeric "value"; a repeated
    // name keeps its last value.
    for (const auto& element : document["params"])
        values[element["name"].get<std::string>()] = element["value"].get<double>();
    return values;
}

// The cells of the table row that starts with `start`: the texts between
// runs of two or more spaces.
std::vector<std::string> Cells(const std::string& text, const std::string& start)
{
    // The leading "\n" means a match must start a line, so the first line of `text` is never
    // found. The row runs to the next newline, or to the end when find returns npos and substr
    // clamps the length.
    const size_t at = text.find("\n" + start);
    // A missing row gives no cells, so the caller's EXPECT_EQ fails and prints the whole expected
    // list.
    if (at == std::string::npos)
        return {};
    const std::string row = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    std::vector<std::string> cells;
    size_t position = row.find_first_not_of(' ');
    while (position != std::string::npos)
    {
        // A single space stays inside a cell, so "    4  Input Gain  0.0 dB" splits into {"4",
        // "Input Gain", "0.0 dB"}. Trailing spaces end the loop without adding an empty cell.
        const size_t gap = row.find("  ", position);
        cells.push_back(row.substr(position, gap == std::string::npos ? std::string::npos : gap - position));
        position = gap == std::string::npos ? gap : row.find_first_not_of(' ', gap);
    }
    return cells;
}

class HostRenderTest : public HostTestFiles
{
};

TEST_F(HostRenderTest, ImpulseComesOutWhereItWentIn)
{
    WriteImpulse(PathFor("impulse.wav"));
    // With both sections off the chain is the gains and the oversampler: at
    // 1x the impulse comes back whole and in place; the 2x and 4x filters
    // spread it, and with their latency compensated its peak is within a
    // sample of where it went in (without compensation it would sit five
    // samples late).
    struct Case
    {
        const char* oversampling;
        const char* latency;
        int peakTolerance;
    };
    // Each latency text ends in a space so that "latency 5 " cannot match inside a longer number
    // such as "latency 50".
    const Case cases[] = {{"None", "latency 0 ", 0}, {"2X", "latency 5 ", 1}, {"4X", "latency 5 ", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.oversampling);
        // A block size of 300 does not divide the 30000 frames into powers of two, so the
        // compensation is checked across uneven block edges.
        const Outcome outcome = Run({"render", PathFor("impulse.wav"), PathFor("out.wav"), "--block", "300",
                                     "--set", std::string("Oversampling=") + c.oversampling, "--set",
                                     "Mixer Enabled=off", "--set", "Tape Enabled=off"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(c.latency), std::string::npos) << outcome.out;
        const auto output = ReadAudio(PathFor("out.wav"));
        ASSERT_EQ(output.size(), 2u);
        ASSERT_EQ(output[0].size(), static_cast<size_t>(kFrames));
        for (size_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR(LoudestFrame(output[channel]), kImpulseAt, c.peakTolerance) << "channel " << channel;
            // Only at 1x is the sample value itself checked, against 0.5 on the left and 0.4 on
            // the right.
            if (c.peakTolerance == 0)
            {
                EXPECT_NEAR(output[channel][kImpulseAt], 0.5 - 0.1 * static_cast<double>(channel), 1e-6);
            }
        }
    }
}

TEST_F(HostRenderTest, BypassGivesTheInputBackInPlace)
{
    WriteImpulse(PathFor("impulse.wav"));
    // Bypass still reports 5 samples of latency, yet the output must equal the input sample for
    // sample, so the bypassed signal is delayed and then lined back up like the processed one.
    const Outcome outcome = Run({"render", PathFor("impulse.wav"), PathFor("out.wav"), "--set", "Bypass=on"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("latency 5 "), std::string::npos) << outcome.out;
    EXPECT_EQ(ReadAudio(PathFor("out.wav")), ReadAudio(PathFor("impulse.wav")));
}

TEST_F(HostRenderTest, BypassedOutputKeepsTheInputsSampleFormatAndSamples)
{
    // A ramp through the whole range, a slice of the 8-bit, µ-law, A-law and
    // 64-bit encodings.
    std::vector<double> ramp(kFrames);
    // The ramp runs from -0.999 at i = 0 through 0 at i = 15000 to about 0.99893 at the last
    // frame, staying inside full scale.
    for (int i = 0; i < kFrames; ++i)
        ramp[static_cast<size_t>(i)] = (2.0 * i / kFrames - 1.0) * 0.999;
    struct Case
    {
        const char* input;
        int inputFormat;
        const char* output;
        int expected;
    };
    const Case cases[] = {
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, "out.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, "out.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, "out.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW},
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, "out.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE},
        {"in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_S8, "out.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_S8},
        {"in.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW, "out.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW},
        {"in.caf", SF_FORMAT_CAF | SF_FORMAT_DOUBLE, "out.caf", SF_FORMAT_CAF | SF_FORMAT_DOUBLE},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_U8, "out.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_U8},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE, "out.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE},
        {"in.au", SF_FORMAT_AU | SF_FORMAT_PCM_S8, "out.au", SF_FORMAT_AU | SF_FORMAT_PCM_S8},
        {"in.au", SF_FORMAT_AU | SF_FORMAT_ULAW, "out.au", SF_FORMAT_AU | SF_FORMAT_ULAW},
        {"in.au", SF_FORMAT_AU | SF_FORMAT_ALAW, "out.au", SF_FORMAT_AU | SF_FORMAT_ALAW},
        {"in.au", SF_FORMAT_AU | SF_FORMAT_DOUBLE, "out.au", SF_FORMAT_AU | SF_FORMAT_DOUBLE},
        // 8-bit is unsigned in a WAV and signed in an AU: the output takes its own kind.
        {"in.au", SF_FORMAT_AU | SF_FORMAT_PCM_S8, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "out.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_S8},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, "out.au", SF_FORMAT_AU | SF_FORMAT_ULAW},
    };
    for (const Case& c : cases)
    {
        // The trace names the output file and the input's libsndfile format number, since several
        // cases share the same file names.
        SCOPED_TRACE(std::string(c.output) + " from " + std::to_string(c.inputFormat));
        WriteAudio(PathFor(c.input), kRate, c.inputFormat, {ramp, ramp});
        const Outcome outcome = Run({"render", PathFor(c.input), PathFor(c.output), "--set", "Bypass=on"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        AudioFileReader reader(PathFor(c.output));
        // Format() is compared with a container flag ORed with an encoding flag, so both must
        // match.
        EXPECT_EQ(reader.Format(), c.expected);
        // Bypassed, the samples come back as they went in.
        EXPECT_EQ(ReadAudio(PathFor(c.output)), ReadAudio(PathFor(c.input)));
    }
}

TEST_F(HostRenderTest, MonoFlacAtAnotherRateWithTail)
{
    // A mono 24-bit FLAC at 44100 Hz checks that the channel count, encoding and rate all carry
    // through from input to output.
    WriteImpulse(PathFor("mono.flac"), 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100);
    const Outcome outcome =
        Run({"render", PathFor("mono.flac"), PathFor("mono-out.flac"), "--tail", "0.25", "--block", "64"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    AudioFileReader reader(PathFor("mono-out.flac"));
    EXPECT_EQ(reader.Channels(), 1);
    EXPECT_EQ(reader.Format(), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(reader.SampleRate(), 44100);
    // A tail of 0.25 s at 44100 Hz adds 11025 frames, so 30000 + 11025 = 41025 frames come out.
    EXPECT_EQ(reader.Frames(), kFrames + 44100 / 4);
}

TEST_F(HostRenderTest, SummaryLineWithPeaksAndRealTimeFactor)
{
    WriteImpulse(PathFor("impulse.wav"));
    const Outcome outcome = Run({"render", PathFor("impulse.wav"), PathFor("out.wav")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // 30000 frames at 48000 Hz are 0.625 s, and the line must read "0.62 s".
    EXPECT_NE(outcome.out.find("rendered 0.62 s (2 ch, 48000 Hz"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("peak in -6.0/-8.0 dBFS"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("x real time"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("wrote " + PathFor("out.wav")), std::string::npos) << outcome.out;
}

TEST_F(HostRenderTest, EveryParameterByNameWithTextOrNumber)
{
    struct Setting
    {
        const char* name;
        const char* value;
        double expected;
    };
    // Names and texts are matched without regard to case ("tape hiss", "OFF"). A number may carry
    // its unit ("-3.5 dB") or be bare, and a list item is stored as its index, so "HighSpeed",
    // "Type II (Chrome)", "2X" and "Tape > EQ" each give 1.
    const Setting settings[] = {
        {"Mixer Enabled", "off", 0},
        {"Tape Enabled", "0", 0},
        {"Mixer Hiss", "OFF", 0},
        {"tape hiss", "off", 0},
        {"Input Gain", "-3.5 dB", -3.5},
        {"High Shelf Gain", "4.2", 4.2},
        {"Peak Gain", "-7", -7},
        {"Peak Frequency", "2000 Hz", 2000},
        {"Low Shelf Gain", "15", 15},
        {"Tape Speed", "HighSpeed", 1},
        {"Tape Type", "Type II (Chrome)", 1},
        {"Oversampling", "2X", 1},
        {"Gain Compensation", "on", 1},
        {"Routing", "Tape > EQ", 1},
        {"Link", "off", 0},
        {"Bypass", "on", 1},
    };
    std::vector<std::string> arguments = {"save-state", PathFor("state.bin")};
    // Every setting goes into one save-state run, so all sixteen are applied together before the
    // state is written.
    for (const Setting& s : settings)
        arguments.insert(arguments.end(), {"--set", std::string(s.name) + "=" + s.value});
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    const auto values = StateValues(PathFor("state.bin"));
    for (const Setting& s : settings)
    {
        // Bypass is not looked up among the params; the last four bytes of the file are checked
        // after the loop instead.
        if (std::string(s.name) == "Bypass")
            continue;
        std::string name = s.name;
        // The lower-case spelling was accepted on input, but the state stores the name "Tape
        // Hiss".
        if (name == "tape hiss")
            name = "Tape Hiss";
        ASSERT_TRUE(values.count(name)) << name;
        EXPECT_DOUBLE_EQ(values.at(name), s.expected) << name;
    }
    // Gain compensation mirrored the input gain when the settings arrived.
    EXPECT_DOUBLE_EQ(values.at("Output Gain"), 3.5);
    const auto bytes = ReadStateFile(PathFor("state.bin"));
    // The file must end in four bytes that read as a little-endian 1.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(HostRenderTest, InfoShowsIdentityAndParametersAsAHostDoes)
{
    const Outcome outcome = Run({"info", "--set", "Tape Type=Type IV (Metal)"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string& text = outcome.out;
    for (const char* expected : {"Vellumbra 1.0.1 by Zelvar", "Audio Module Class, Fx|Dynamics, VST 3.7.7",
                                 "F2AEE70D00DE4F4E5A766C727930774E", "mono stereo", "latency    5 samples",
                                 "65536  Bypass", "Type IV (Metal)", "0.0 dB", "1000 Hz", "250 Hz .. 5000 Hz",
                                 "\"Low speed\", \"HighSpeed\"", "\"None\", \"2X\", \"4X\", \"Auto\""})
    {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // Input Gain: one decimal, unit dB; Peak Frequency: none, unit Hz.
    EXPECT_EQ(Cells(text, "    4  Input Gain"),
              (std::vector<std::string>{"4", "Input Gain", "0.0 dB", "0.0 dB", "-30.0 dB .. 30.0 dB", "dB",
                                        "1", "0", "automate"}));
    EXPECT_EQ(Cells(text, "    7  Peak Frequency"),
              (std::vector<std::string>{"7", "Peak Frequency", "1000 Hz", "1000 Hz", "250 Hz .. 5000 Hz",
                                        "Hz", "0", "0", "automate"}));
    EXPECT_EQ(Cells(text, "   10  Tape Type"),
              (std::vector<std::string>{"10", "Tape Type", "Type IV (Metal)", "Type I (Normal)",
                                        "Type I (Normal) .. Type IV (Metal)", "0", "2", "automate list"}));
}

TEST_F(HostRenderTest, StateSavedLoadedAndSavedAgainIsTheSame)
{
    ASSERT_EQ(
        Run({"save-state", PathFor("a.bin"), "--set", "Peak Gain=-2.5", "--set", "Tape Type=Type IV (Metal)"})
            .status,
        0);
    // Loading a.bin and saving it again must give the same bytes, so every value written in a
    // state is read back unchanged.
    ASSERT_EQ(Run({"save-state", PathFor("b.bin"), "--load-state", PathFor("a.bin")}).status, 0);
    EXPECT_EQ(ReadStateFile(PathFor("a.bin")), ReadStateFile(PathFor("b.bin")));
    const Outcome defaults = Run({"save-state", PathFor("default.bin")});
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    // The size of the default state is pinned, so any change to what a state holds shows up here.
    EXPECT_EQ(ReadStateFile(PathFor("default.bin")).size(), 601u);
}

} // namespace
