#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sndfile.h>
#include <string>
#include <vector>

#include "host/audiofiles/AudioFileReader.h"
#include "host/audiofiles/OutputFormat.h"
#include "tests/host/HostTestFiles.h"
#include "tests/host/Mp3Streams.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kInputFrames = kRate / 2;
constexpr int kShortFrames = kRate / 10;

// The built program, run as a user runs it: in a folder of its own, with an
// optional file-size limit, and optionally interrupted by a signal once its
// progress bar shows that it is rendering. The exit code is the shell's:
// 128 + the signal for a program ended by one.
struct ChildOutcome
{
    int exitCode;
    std::string output; // stdout and stderr together
};

ChildOutcome RunProgram(const fs::path& folder, const std::vector<std::string>& arguments, rlim_t fileSizeLimit,
                        int interruptWith)
{
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in a copy of a threaded process.
    const std::string program = VELLUMBRA_HOST_PATH;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = folder.string();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(where.c_str()) != 0)
            _exit(126);
        if (fileSizeLimit > 0)
        {
            const rlimit limit = {fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    bool interrupted = false;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    {
        output.append(buffer, static_cast<size_t>(got));
        if (interruptWith != 0 && !interrupted && output.find('%') != std::string::npos)
        {
            kill(child, interruptWith);
            interrupted = true;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), output};
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<double> Sine(double amplitude, int frames)
{
    std::vector<double> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = amplitude * std::sin(2.0 * M_PI * 440.0 * i / kRate);
    return samples;
}

// Inputs every case finds in its folder.
class HostOutcomeTest : public HostTestFiles
{
protected:
    HostOutcomeTest()
    {
        fixtures = directory / "fixtures";
        fs::create_directory(fixtures);
        const auto at = [this](const char* name) { return (fixtures / name).string(); };
        WriteAudio(at("in.wav"), kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                   {Sine(0.5, kInputFrames), Sine(0.25, kInputFrames)});

        // Per channel: 50 samples beyond full scale, 25 exactly at it and 10
        // just below it, the rest at -12 dBFS: 150 samples reach full scale.
        std::vector<double> hot(kShortFrames, 0.25);
        std::fill_n(hot.begin() + 100, 50, 1.5);
        std::fill_n(hot.begin() + 200, 25, -1.0);
        std::fill_n(hot.begin() + 300, 10, 0.9999);
        WriteAudio(at("hot.wav"), kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {hot, hot});

        // One NaN on the left at 0.050 s, one infinity on the right at 0.075 s.
        std::vector<double> left(kShortFrames, 0.25), right(kShortFrames, 0.25);
        left[2400] = std::numeric_limits<double>::quiet_NaN();
        right[3600] = std::numeric_limits<double>::infinity();
        WriteAudio(at("nan.wav"), kRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {left, right});

        // Cut copies: the header announces all of the audio, half of it is there.
        const std::string wav = Contents(fixtures / "in.wav");
        std::ofstream(at("cut.wav"), std::ios::binary) << wav.substr(0, wav.size() / 2);
        WriteAudio(at("whole.flac"), kRate, SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                   {Sine(0.5, kInputFrames), Sine(0.25, kInputFrames)});
        // FLAC: cut inside a frame (the decoder loses sync) and cut where a
        // frame begins (the decoder just ends early).
        const std::string flac = Contents(fixtures / "whole.flac");
        std::ofstream(at("cut.flac"), std::ios::binary) << flac.substr(0, flac.size() / 2);
        const size_t frameStart = flac.find("\xFF\xF8", flac.size() / 2);
        std::ofstream(at("ends-early.flac"), std::ios::binary) << flac.substr(0, frameStart);
        fs::remove(fixtures / "whole.flac");

        // CAF without its last frame.
        WriteAudio(at("whole.caf"), kRate, SF_FORMAT_CAF | SF_FORMAT_PCM_16,
                   {Sine(0.5, kInputFrames), Sine(0.25, kInputFrames)});
        const std::string caf = Contents(fixtures / "whole.caf");
        std::ofstream(at("last-frame.caf"), std::ios::binary) << caf.substr(0, caf.size() - 4);
        fs::remove(fixtures / "whole.caf");
        // Ogg Vorbis: cut by its last byte and by a tenth, and two whole
        // streams one after the other (a chained file, as `cat` makes it).
        WriteAudio(at("whole.ogg"), kRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                   {Sine(0.5, kInputFrames), Sine(0.25, kInputFrames)});
        const std::string ogg = Contents(fixtures / "whole.ogg");
        std::ofstream(at("last-byte.ogg"), std::ios::binary) << ogg.substr(0, ogg.size() - 1);
        std::ofstream(at("tenth.ogg"), std::ios::binary) << ogg.substr(0, ogg.size() * 9 / 10);
        std::ofstream(at("chained.ogg"), std::ios::binary) << ogg << ogg;
        // One byte changed three quarters in: its page's checksum no longer matches.
        std::string flipped = ogg;
        flipped[ogg.size() * 3 / 4] = static_cast<char>(~flipped[ogg.size() * 3 / 4]);
        std::ofstream(at("flipped.ogg"), std::ios::binary) << flipped;
        fs::remove(fixtures / "whole.ogg");
        // A streamed WAV, whose writer could not know the length: its chunk
        // sizes say "unknown" (all ones), which is no cut.
        std::string streamed = wav;
        const size_t data = streamed.find("data");
        for (size_t field : {size_t{4}, data + 4})
            streamed.replace(field, 4, "\xFF\xFF\xFF\xFF");
        std::ofstream(at("streamed.wav"), std::ios::binary) << streamed;
        // A recording whose header was never completed: it announces no audio.
        std::string unfinished = wav;
        unfinished.replace(data + 4, 4, std::string(4, '\0'));
        std::ofstream(at("unfinished.wav"), std::ios::binary) << unfinished;
        // MP3: a copy cut in half, whose header frame announces the whole,
        // and the stream without that frame, whose length libsndfile can only
        // estimate (from the first frame's bit rate, far too short here).
        if (WritableExtensions().find(".mp3") != std::string::npos)
        {
            WriteAudio(at("whole.mp3"), kRate, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                       {Sine(0.5, kInputFrames), Sine(0.25, kInputFrames)});
            const std::string mp3 = Contents(fixtures / "whole.mp3");
            std::ofstream(at("cut.mp3"), std::ios::binary) << mp3.substr(0, mp3.size() / 2);
            const std::string bare = WithoutFirstFrame(mp3);
            std::ofstream(at("bare.mp3"), std::ios::binary) << bare;
            bareMp3Frames = MpegSamples(bare).value_or(0);
            fs::remove(fixtures / "whole.mp3");
        }
        std::ofstream(at("notes.txt")) << "These are not samples.\n";
        std::ofstream(at("bypassed.json"))
            << "{\"bypass\": true,\n \"params\": [{\"name\": \"Tape Type\", \"value\": 2}]}\n";
        std::ofstream(at("typo.json"))
            << "{\"params\": [{\"name\": \"Tape Tipe\", \"value\": 2}, {\"name\": \"Input Gain\", \"value\": -2}]}";
        // Nested far deeper than any state: 70,000 arrays in a member of its own.
        std::ofstream(at("deep.json")) << "{\"x\":" << std::string(70000, '[') << std::string(70000, ']')
                                       << ",\"params\":[]}";
        // The plug-in's document alone, without the host's bypass member.
        std::ofstream(at("document.txt"))
            << "  {\"params\":[{\"name\":\"Input Gain\",\"value\":3.0}],\"version\":\"1.0.1\"}";
    }

    fs::path fixtures;
    int64_t bareMp3Frames = 0;
};

TEST_F(HostOutcomeTest, CommandLinesAndWhatTheyLeave)
{
    struct Produced
    {
        std::string file;
        int format; // libsndfile's format word; container alone for lossy ones
        int64_t frames;
    };
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> messages;  // each in the program's output
        std::string notInOutput;            // empty: not checked
        std::vector<std::string> created;   // new files, beyond the inputs
        std::vector<std::string> untouched; // seeded beforehand, bytes unchanged after
        std::vector<std::pair<std::string, std::string>> contains; // file, bytes it holds
        std::vector<Produced> produced;
        rlim_t fileSizeLimit = 0;
        int interruptWith = 0;
    };
    const std::string oneWord = std::string("\x01\x00\x00\x00", 4);
    const std::string zeroWord = std::string(4, '\0');
    const std::vector<Case> cases = {
        // Interrupted while rendering: the earlier output stays, nothing is left behind.
        // The message takes a line of its own, not the end of the bar's.
        {{"render", "in.wav", "out.wav", "--tail", "3600", "--progress"},
         128 + SIGINT, {" s\nvellumbra-host: interrupted; no output file was written or changed\n"}, "", {},
         {"out.wav"}, {}, {}, 0, SIGINT},
        {{"render", "in.wav", "out.wav", "--tail", "3600", "--progress"},
         128 + SIGTERM, {"interrupted"}, "", {}, {"out.wav"}, {}, {}, 0, SIGTERM},
        // A write error, here a file-size limit, whatever the encoder.
        {{"render", "in.wav", "out.wav"},
         1, {"cannot write 'out.wav': the file-size limit was reached; no output was written, an earlier file of that name is unchanged"},
         "wrote", {}, {"out.wav"}, {}, {}, 16384},
        {{"render", "in.wav", "out.flac"}, 1, {"the file-size limit was reached"}, "", {}, {"out.flac"}, {}, {}, 16384},
        {{"render", "in.wav", "new.flac"}, 1, {"the file-size limit was reached"}, "", {}, {}, {}, {}, 16384},
        {{"render", "in.wav", "out.mp3"}, 1, {"the file-size limit was reached"}, "", {}, {"out.mp3"}, {}, {}, 2048},
        {{"save-state", "out.json"}, 1, {"cannot write 'out.json'"}, "", {}, {"out.json"}, {}, {}, 100},
        // Clipping counted and warned in integer output, not in float.
        {{"render", "hot.wav", "out.wav", "--format", "16", "--set", "Bypass=on"},
         0, {"150 output samples reached full scale and were clipped in the 16-bit WAV output; --format float keeps them",
             "(150 clipped samples)"},
         "", {}, {}, {}, {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kShortFrames}}},
        {{"render", "hot.wav", "out.wav", "--format", "24", "--set", "Bypass=on"},
         0, {"150 output samples reached full scale and were clipped in the 24-bit WAV output"},
         "", {}, {}, {}, {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, kShortFrames}}},
        {{"render", "hot.wav", "out.flac", "--format", "16", "--set", "Bypass=on"},
         0, {"150 output samples reached full scale and were clipped in the 16-bit FLAC output; float output (.wav with --format float) keeps them"}, "", {}, {}, {},
         {{"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kShortFrames}}},
        {{"render", "hot.wav", "out.wav", "--format", "float", "--set", "Bypass=on"},
         0, {"wrote out.wav"}, "clip", {}, {}, {}, {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kShortFrames}}},
        // Samples that are no numbers: counted, shown by the meter, and the render fails.
        {{"render", "nan.wav", "out.wav", "--set", "Bypass=on"},
         1, {"peak in NaN/inf dBFS, out NaN/inf dBFS",
             "the output holds 1 NaN sample and 1 infinite sample, the first at 0.050 s; the input itself holds 2 NaN or infinite samples; 'out.wav' was not written"},
         "", {}, {"out.wav"}, {}, {}},
        // Inputs cut short or not audio at all.
        {{"render", "cut.wav", "out.wav"},
         1, {"audio file 'cut.wav' is cut short: its header announces more audio than the file holds"},
         "", {}, {"out.wav"}, {}, {}},
        {{"render", "cut.flac", "out.flac"},
         1, {"audio file 'cut.flac' is cut short or damaged: its audio breaks off after"}, "", {}, {"out.flac"}, {}, {}},
        {{"render", "ends-early.flac", "out.flac"},
         1, {"audio file 'ends-early.flac' is cut short or damaged: its audio breaks off after 0.2"}, "libsndfile says",
         {}, {"out.flac"}, {}, {}},
        {{"render", "last-frame.caf", "out.wav"},
         1, {"audio file 'last-frame.caf' is cut short: its header announces more audio than the file holds (only 0.50 s"},
         "", {}, {"out.wav"}, {}, {}},
        {{"render", "last-byte.ogg", "out.wav"},
         1, {"audio file 'last-byte.ogg' is cut short: its last Ogg page, which gives the stream's length, is missing"},
         "", {}, {"out.wav"}, {}, {}},
        {{"render", "tenth.ogg", "out.wav"}, 1, {"audio file 'tenth.ogg' is cut short"}, "", {}, {"out.wav"}, {}, {}},
        {{"render", "flipped.ogg", "out.wav"},
         1, {"audio file 'flipped.ogg' is damaged: its Ogg page at byte ", " fails its checksum"}, "", {}, {"out.wav"}, {}, {}},
        {{"render", "chained.ogg", "out.wav"},
         1, {"audio file 'chained.ogg' is a chained Ogg file, 2 streams one after another, of which only the first would be read; render each stream on its own"},
         "", {}, {"out.wav"}, {}, {}},
        // Libraries' warnings stay out of the one line that says why.
        {{"render", "cut.mp3", "out.wav"},
         1, {"audio file 'cut.mp3' is cut short: its header announces 0.50 s of audio, the file holds only 0."},
         "arning", {}, {"out.wav"}, {}, {}},
        {{"render", "bare.mp3", "out.wav"}, 0, {"wrote out.wav"}, "", {"out.wav"}, {}, {},
         {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, bareMp3Frames}}},
        {{"render", "unfinished.wav", "out.wav"},
         1, {"cannot read audio file 'unfinished.wav': its header announces no audio"}, "", {}, {"out.wav"}, {}, {}},
        {{"render", "streamed.wav", "out.wav"}, 0, {"rendered 0.50 s"}, "", {}, {}, {},
         {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kInputFrames}}},
        {{"render", "notes.txt", "out.wav"},
         1, {"cannot read audio file 'notes.txt': it is not in any audio format libsndfile reads"}, "", {}, {"out.wav"}, {}, {}},
        // Options of another command.
        {{"render", "in.wav", "out.wav", "--rate", "44100"},
         2, {"--rate does not apply to 'render'; it belongs to generate"}, "", {}, {"out.wav"}, {}, {}},
        {{"generate", "out.wav", "--set", "Input Gain=3"},
         2, {"--set does not apply to 'generate'"}, "", {}, {"out.wav"}, {}, {}},
        {{"info", "--tail", "1"}, 2, {"--tail does not apply to 'info'"}, "", {}, {}, {}, {}},
        {{"save-state", "out.json", "--format", "24"}, 2, {"--format does not apply to 'save-state'"}, "", {}, {"out.json"}, {}, {}},
        // An extension nothing writes is refused before the input is even opened.
        {{"render", "missing.wav", "out.xyz"}, 2, {"no format for '.xyz' files is written here"}, "", {}, {}, {}, {}},
        {{"render", "in.wav", "out.flac", "--format", "float"}, 2, {"FLAC holds --format 16 or 24, not float"}, "", {}, {"out.flac"}, {}, {}},
        // Every extension written here; the output is exactly as long as the input.
        {{"render", "in.wav", "out.wav"}, 0, {"wrote out.wav"}, "", {"out.wav"}, {}, {},
         {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kInputFrames}}},
        {{"render", "in.wav", "out.aif", "--format", "24"}, 0, {}, "", {"out.aif"}, {}, {},
         {{"out.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, kInputFrames}}},
        {{"render", "in.wav", "out.aiff"}, 0, {}, "", {"out.aiff"}, {}, {},
         {{"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, kInputFrames}}},
        {{"render", "in.wav", "out.flac", "--format", "16"}, 0, {}, "", {"out.flac"}, {}, {},
         {{"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kInputFrames}}},
        {{"render", "in.wav", "out.ogg"}, 0, {}, "", {"out.ogg"}, {}, {},
         {{"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kInputFrames}}},
        {{"render", "in.wav", "out.caf", "--format", "32"}, 0, {}, "", {"out.caf"}, {}, {},
         {{"out.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_32, kInputFrames}}},
        {{"render", "in.wav", "out.w64"}, 0, {}, "", {"out.w64"}, {}, {},
         {{"out.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, kInputFrames}}},
        {{"render", "in.wav", "out.au", "--format", "16"}, 0, {}, "", {"out.au"}, {}, {},
         {{"out.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, kInputFrames}}},
        {{"render", "in.wav", "out.mp3"}, 0, {}, "", {"out.mp3"}, {}, {}, {{"out.mp3", SF_FORMAT_MPEG, kInputFrames}}},
        // --tail adds to the input's length.
        {{"render", "in.wav", "out.wav", "--tail", "0.25"}, 0, {"rendered 0.75 s"}, "", {"out.wav"}, {}, {},
         {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kInputFrames + kRate / 4}}},
        // An output that succeeds replaces the earlier one.
        {{"generate", "out.wav", "--seconds", "0.1", "--format", "16"}, 0, {"wrote out.wav"}, "", {"out.wav"}, {}, {},
         {{"out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kShortFrames}}},
        // State files: the bare document and the framed state, both with the bypass switch.
        {{"save-state", "out.json", "--set", "Tape Type=Type IV (Metal)"},
         0, {"wrote out.json"}, "", {"out.json"}, {}, {{"out.json", "\"bypass\": false,\n"},
                                                      {"out.json", "\n    {\"name\":\"Tape Type\",\"value\":2.0},\n"}}, {}},
        {{"save-state", "out.json", "--set", "Bypass=on"}, 0, {}, "", {"out.json"}, {}, {{"out.json", "\"bypass\": true,\n"}}, {}},
        {{"save-state", "out.state", "--set", "Bypass=on"}, 0, {}, "", {"out.state"}, {},
         {{"out.state", "\"version\":\"1.0.1\"}" + oneWord}}, {}},
        {{"save-state", "out.state", "--load-state", "bypassed.json"}, 0, {}, "", {"out.state"}, {},
         {{"out.state", "{\"name\":\"Tape Type\",\"value\":2.0}"}, {"out.state", "\"version\":\"1.0.1\"}" + oneWord}}, {}},
        {{"save-state", "out.json", "--load-state", "document.txt"}, 0, {}, "", {"out.json"}, {},
         {{"out.json", "{\"name\":\"Input Gain\",\"value\":3.0}"}, {"out.json", "\"bypass\": false"}}, {}},
        {{"save-state", "out.state", "--load-state", "document.txt"}, 0, {}, "", {"out.state"}, {},
         {{"out.state", "\"version\":\"1.0.1\"}" + zeroWord}}, {}},
        {{"save-state", "out.json", "--load-state", "typo.json"}, 0,
         {"warning: 'typo.json' gives a value for \"Tape Tipe\", which is no parameter of Vellumbra; it was ignored"},
         "", {"out.json"}, {}, {{"out.json", "{\"name\":\"Input Gain\",\"value\":-2.0}"}}, {}},
        {{"save-state", "out.json", "--load-state", "deep.json"}, 1,
         {"state file 'deep.json' nests its values more than 64 levels deep; a state has 3"}, "", {}, {"out.json"}, {}, {}},
        {{"--version"}, 0, {"vellumbra-host 1.0.1 (libsndfile-"}, "", {}, {}, {}, {}},
    };

    const bool mp3 = WritableExtensions().find(".mp3") != std::string::npos;
    const std::set<std::string> inputs = FilesIn(fixtures);
    int index = 0;
    for (const Case& c : cases)
    {
        std::string joined;
        for (const auto& argument : c.arguments)
            joined += argument + " ";
        SCOPED_TRACE(joined);
        if (!mp3 && joined.find(".mp3") != std::string::npos)
            continue;
        const fs::path folder = directory / ("case" + std::to_string(index++));
        fs::copy(fixtures, folder);
        for (const auto& name : c.untouched)
            std::ofstream(folder / name, std::ios::binary) << "earlier output of " << name;

        const ChildOutcome outcome = RunProgram(folder, c.arguments, c.fileSizeLimit, c.interruptWith);

        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        for (const auto& message : c.messages)
            EXPECT_NE(outcome.output.find(message), std::string::npos) << message << "\n" << outcome.output;
        if (!c.notInOutput.empty())
        {
            EXPECT_EQ(outcome.output.find(c.notInOutput), std::string::npos) << outcome.output;
        }
        std::set<std::string> expected = inputs;
        expected.insert(c.created.begin(), c.created.end());
        expected.insert(c.untouched.begin(), c.untouched.end());
        for (const auto& [file, format, frames] : c.produced)
            expected.insert(file);
        EXPECT_EQ(FilesIn(folder), expected);
        for (const auto& name : c.untouched)
            EXPECT_TRUE(Contents(folder / name) == "earlier output of " + name) << name << " changed";
        for (const auto& [file, bytes] : c.contains)
            EXPECT_NE(Contents(folder / file).find(bytes), std::string::npos) << file << " lacks " << bytes;
        for (const auto& [file, format, frames] : c.produced)
        {
            if (!fs::exists(folder / file))
                continue;
            AudioFileReader reader((folder / file).string());
            const int mask = (format & SF_FORMAT_SUBMASK) != 0 ? ~0 : SF_FORMAT_TYPEMASK;
            EXPECT_EQ(reader.Format() & mask, format) << file;
            EXPECT_EQ(reader.Frames(), frames) << file;
        }
    }
}

} // namespace
