/*
 * Runs the host through the fixture's Run helper and through a shell to check how it fails. Each
 * mistake must give a non-zero status, nothing on standard output, and one line on standard error
 * that begins with the program's name. Before each test, the fixture writes inputs that must be
 * refused: plain text, an empty file, a folder named like audio, a three-channel recording,
 * damaged or reframed saved states, and hand-written state documents with wrong members. Status 2
 * marks wrong usage and 1 a failure while reading, writing or loading; several checks are repeated
 * for each of the three module paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "host/states/StateFile.h"
#include "tests/host/HostTestFiles.h"

namespace {

class HostErrorTest : public HostTestFiles
{
protected:
    HostErrorTest()
    {
        // Text under a .txt name, an empty file and a folder named folder.wav, each refused in its
        // own way below.
        std::ofstream(PathFor("notes.txt")) << "These are not samples.\n";
        std::ofstream(PathFor("empty.bin"));
        std::filesystem::create_directory(PathFor("folder.wav"));
        // Three channels: the plug-in takes mono or stereo only.
        const std::vector<double> silence(100, 0.0);
        WriteAudio(PathFor("three.wav"), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {silence, silence, silence});
        WriteAudio(PathFor("stereo.wav"), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {silence, silence});
        // A saved state cut into its document (without the bypass word alone
        // it is the bare form another format stores), and one with a wrong
        // length.
        EXPECT_EQ(Run({"save-state", PathFor("state.bin")}).status, 0);
        // The state saved above, read back so it can be damaged into new files; the save must
        // succeed for these cases to mean anything.
        auto bytes = ReadStateFile(PathFor("state.bin"));
        // Dropping the last five bytes gives cut-state.bin.
        bytes.resize(bytes.size() - 5);
        WriteStateFile(PathFor("cut-state.bin"), bytes);
        // long-state.bin starts from the cut bytes with its first byte replaced, so it differs
        // from the saved state at both ends.
        bytes[0] = 0xFF;
        WriteStateFile(PathFor("long-state.bin"), bytes);
        // Framed as a state, but the text is no state document.
        const std::string text = "not json";
        // Four bytes, the text, then four zero bytes, with only the first byte set to the length.
        // For "not json" that makes 16 bytes, with framed[0] = 8 and the text in bytes 4 to 11. A
        // single byte can hold the length only while the text is under 256 bytes.
        std::vector<uint8_t> framed(4 + text.size() + 4, 0);
        framed[0] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), framed.begin() + 4);
        WriteStateFile(PathFor("framed-text.bin"), framed);
        // Hand-edited documents: one a text editor saved with a byte-order
        // mark, and members of the wrong type.
        std::ofstream(PathFor("bom.json")) << "\xEF\xBB\xBF{\"params\": [{\"name\": \"Input Gain\", \"value\": 3}]}";
        // The value is the string "3", not the number 3.
        std::ofstream(PathFor("value-text.json")) << "{\"params\": [{\"name\": \"Input Gain\", \"value\": \"3\"}]}";
        // The second element lacks "value"; the expected error counts elements from 1 and so names
        // element 2.
        std::ofstream(PathFor("no-value.json"))
            << "{\"params\": [{\"name\": \"Link\", \"value\": 0}, {\"name\": \"Tape Type\"}]}";
        std::ofstream(PathFor("name-number.json"))
            << "{\"params\": [{\"name\": \"Tape Type\", \"value\": 1}, {\"name\": 7, \"value\": 1}]}";
        // Next come "params" as an object, an element that is an array, and a document with
        // "parameters" but no "params".
        std::ofstream(PathFor("params-object.json")) << "{\"params\": {\"name\": \"Input Gain\", \"value\": 3}}";
        std::ofstream(PathFor("element-list.json")) << "{\"params\": [[\"Input Gain\", 3]]}";
        std::ofstream(PathFor("no-params.json")) << "{\"parameters\": []}";
    }
};

TEST_F(HostErrorTest, EveryMistakeIsOneLineAndANonZeroStatus)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // Status 2 covers arguments and parameter settings refused before any work, including a folder
    // named as the output. Status 1 covers files, states and modules that fail when read or
    // written. A fractional value for a stepped parameter such as Oversampling is refused too.
    // Each message only has to appear somewhere in the line.
    const Case cases[] = {
        {{"info", "--set", "Wow=1"},
         2,
         "unknown parameter 'Wow'; the parameters are \"Bypass\", \"Mixer Enabled\""},
        {{"info", "--set", "Tape Type=Type V"},
         2,
         "'Type V' is not a value of \"Tape Type\"; it takes one of \"Type I (Normal)\""},
        {{"info", "--set", "Input Gain=45"}, 2, "it takes a number from -30.0 to 30.0 dB"},
        {{"info", "--set", "Input Gain=loud"}, 2, "'loud' is not a value of \"Input Gain\""},
        {{"info", "--set", "Oversampling=1.5"}, 2, "'1.5' is not a value of \"Oversampling\""},
        {{"info", "--set", "Peak Frequency=100 Hz"}, 2, "a number from 250 to 5000 Hz"},
        {{"render", PathFor("missing.wav"), PathFor("out.wav")},
         1,
         "cannot read audio file '" + PathFor("missing.wav")},
        {{"render", PathFor("notes.txt"), PathFor("out.wav")},
         1,
         "cannot read audio file '" + PathFor("notes.txt")},
        {{"render", PathFor("three.wav"), PathFor("out.wav")}, 1, "does not take 3 channels"},
        {{"render", PathFor("stereo.wav"), PathFor("stereo.wav")}, 1, "would overwrite the input"},
        {{"render", PathFor("stereo.wav"), PathFor("no/such/folder/out.wav")},
         1,
         "cannot write '" + PathFor("no/such/folder/out.wav") + "': no such file or directory"},
        {{"info", "--load-state", PathFor("missing.bin")}, 1, "cannot read state file"},
        {{"info", "--load-state", PathFor("notes.txt")}, 1, "is not a state of Vellumbra"},
        {{"info", "--load-state", PathFor("empty.bin")}, 1, "is not a state of Vellumbra"},
        {{"info", "--load-state", PathFor("cut-state.bin")}, 1, "is not a state of Vellumbra"},
        {{"info", "--load-state", PathFor("long-state.bin")}, 1, "is not a state of Vellumbra"},
        {{"info", "--load-state", PathFor("framed-text.bin")}, 1, "is not a state of Vellumbra"},
        {{"info", "--load-state", directory.string()}, 1,
         "cannot read state file '" + directory.string() + "': it is a folder"},
        {{"info", "--load-state", PathFor("bom.json")}, 1,
         "state file '" + PathFor("bom.json") + "' begins with a byte-order mark, which JSON does not allow"},
        {{"info", "--load-state", PathFor("value-text.json")}, 1,
         "is not a state of Vellumbra: \"params\" element 1 (\"Input Gain\"): \"value\" must be a number, not a string"},
        {{"info", "--load-state", PathFor("no-value.json")}, 1,
         "is not a state of Vellumbra: \"params\" element 2 (\"Tape Type\") has no \"value\""},
        {{"info", "--load-state", PathFor("name-number.json")}, 1,
         "is not a state of Vellumbra: \"params\" element 2: \"name\" must be a string, not a number"},
        {{"info", "--load-state", PathFor("params-object.json")}, 1,
         "is not a state of Vellumbra: \"params\" must be an array, not an object"},
        {{"info", "--load-state", PathFor("element-list.json")}, 1,
         "is not a state of Vellumbra: \"params\" element 1 must be an object, not an array"},
        {{"info", "--load-state", PathFor("no-params.json")}, 1, "is not a state of Vellumbra: it has no \"params\""},
        {{"save-state", PathFor("no/such/folder/s.bin")}, 1, "cannot write '" + PathFor("no/such/folder/s.bin")},
        {{"render", PathFor("stereo.wav"), PathFor("folder.wav")},
         2,
         PathFor("folder.wav") + "' is a folder; the output wants a file name (see vellumbra-host --help)"},
        {{"render", PathFor("stereo.wav"), directory.string()}, 2, "' is a folder; the output wants a file name"},
        {{"save-state", directory.string()}, 2, "' is a folder; the output wants a file name"},
        {{"--version", "extra"}, 2, "--version takes no other arguments, not 'extra'"},
        {{"info", "--module", PathFor("notes.txt")}, 1, "cannot load plug-in module"},
        {{"info", "--module", PathFor("missing.so")}, 1, "cannot load plug-in module"},
        {{"render"}, 2, "'render' takes 2 file names (see vellumbra-host --help)"},
        {{"dance"}, 2, "unknown command 'dance'"},
        {{"render", PathFor("stereo.wav"), PathFor("out.wav"), "--block", "0"},
         2,
         "--block wants a number from 1 to 8192, not '0'"},
        {{"info", "--set", "Link"}, 2, "--set wants <parameter name>=<value>"},
    };
    for (const Case& c : cases)
    {
        std::string joined;
        for (const auto& argument : c.arguments)
            joined += argument + " ";
        // The joined arguments label any failing expectation below.
        SCOPED_TRACE(joined);
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        // A failing command writes nothing to standard output.
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        EXPECT_EQ(outcome.err.rfind("vellumbra-host: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // Exactly one newline, so the whole error is a single line.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

// Unknown parameter names and values are usage errors with status 2, whichever of the three module
// paths is loaded. Each message must end by pointing at --help.
TEST_F(HostErrorTest, AParameterNameOrValueNotTakenIsWrongUsageInEveryForm)
{
    const std::string modules[] = {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH};
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"info", "--set", "Wow=1"}, "unknown parameter 'Wow'; the parameters are \""},
        {{"info", "--set", "Input Gain=loud"}, "'loud' is not a value of \"Input Gain\"; it takes "},
        {{"info", "--set", "Tape Type=Type V"}, "'Type V' is not a value of \"Tape Type\"; it takes "},
        {{"save-state", PathFor("s.json"), "--set", "Wow=1"}, "unknown parameter 'Wow'"},
        {{"render", PathFor("stereo.wav"), PathFor("out.wav"), "--set", "Link=maybe"},
         "'maybe' is not a value of \"Link\""},
        {{"bridge", "--page", PathFor("page.html"), "--set", "Wow=1"}, "unknown parameter 'Wow'"},
    };
    for (const std::string& module : modules)
    {
        for (const Case& c : cases)
        {
            std::vector<std::string> arguments = c.arguments;
            // --module is placed after the command and its file names, so options are also read
            // there.
            arguments.insert(arguments.end(), {"--module", module});
            SCOPED_TRACE(module + " " + c.arguments.back());
            const Outcome outcome = Run(arguments);
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.err.rfind("vellumbra-host: " + c.message, 0), 0u) << outcome.err;
            EXPECT_TRUE(outcome.err.ends_with(" (see vellumbra-host --help)\n")) << outcome.err;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
            EXPECT_TRUE(outcome.out.empty()) << outcome.out;
        }
    }
    // Nothing was written.
    for (const char* name : {"s.json", "out.wav", "page.html"})
        EXPECT_FALSE(std::filesystem::exists(PathFor(name))) << name;
}

TEST_F(HostErrorTest, AStateThatCannotBeReadIsRefusedAlikeInEveryForm)
{
    // The document nests 70000 brackets before "params"; it must be refused with a message about
    // depth rather than parsed.
    std::ofstream(PathFor("deep.json")) << "{\"x\":" << std::string(70000, '[') << std::string(70000, ']')
                                        << ",\"params\":[]}";
    const std::string modules[] = {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH};
    // Messages ending in a newline must also end the error, so nothing may follow them.
    const std::pair<std::string, std::string> cases[] = {
        {"deep.json", "vellumbra-host: state file '" + PathFor("deep.json") + "' nests its values more than 64 levels deep"},
        {"value-text.json", "is not a state of Vellumbra: \"params\" element 1 (\"Input Gain\"): \"value\" must be a "
                            "number, not a string\n"},
        {"no-value.json", "is not a state of Vellumbra: \"params\" element 2 (\"Tape Type\") has no \"value\"\n"},
    };
    for (const std::string& module : modules)
    {
        for (const auto& [file, message] : cases)
        {
            SCOPED_TRACE(module + " " + file);
            // save-state loads a state first. That load fails, so out.json must never appear.
            const Outcome outcome = Run({"save-state", PathFor("out.json"), "--load-state", PathFor(file), "--module", module});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(PathFor("out.json")));
}

// The exit status of a shell command line and what it wrote to its stdout.
std::pair<int, std::string> StatusAndOutput(const std::string& command)
{
    std::string output;
    // fgets reads up to 511 characters or one line at a time; appending each piece rebuilds the
    // full output however long its lines are.
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    // A popen that failed gives -1. Otherwise pclose returns the wait status that WEXITSTATUS
    // decodes.
    const int status = pipe == nullptr ? -1 : pclose(pipe);
    return {WEXITSTATUS(status), output};
}

TEST_F(HostErrorTest, StandardOutputThatCannotBeWrittenFailsTheCommand)
{
    const std::string host = VELLUMBRA_HOST_PATH;
    const std::string commands[] = {
        host + " --version",
        host + " --help",
        host + " info --module " + VELLUMBRA_MODULE_PATH,
    };
    for (const std::string& command : commands)
    {
        SCOPED_TRACE(command);
        // stderr to the pipe, stdout to the full device.
        const auto [status, errors] = StatusAndOutput(command + " 2>&1 >/dev/full");
        EXPECT_EQ(status, 1);
        // Writes to /dev/full fail, so even --version and --help must notice the lost output and
        // exit 1.
        EXPECT_EQ(errors, "vellumbra-host: cannot write to standard output\n");
    }
}

// An output name the file system does not take is refused before any work;
// one it takes is written, however little room its name leaves for the
// temporary name beside it.
TEST_F(HostErrorTest, AnOutputNameTooLongIsRefusedBeforeAnyWork)
{
    // The longest file name this directory's file system takes, for example 255.
    const long longest = pathconf(directory.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 4);
    // (longest - 3) letters plus ".wav" is one character over the limit, 256 for 255, while
    // longestTaken is exactly at it, 255. The ASSERT above keeps the size_t subtraction from
    // wrapping.
    const std::string tooLong = PathFor(std::string(static_cast<size_t>(longest) - 3, 'a') + ".wav");
    const std::string longestTaken = PathFor(std::string(static_cast<size_t>(longest) - 4, 'b') + ".wav");
    for (const std::string& command : {std::string("render"), std::string("save-state")})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {command};
        if (command == "render")
            arguments.push_back(PathFor("stereo.wav"));
        arguments.push_back(tooLong);
        const Outcome refused = Run(arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        // The whole error text is compared, so nothing else may be printed and nothing may be
        // written before the refusal.
        EXPECT_EQ(refused.err, "vellumbra-host: cannot write '" + tooLong + "': file name too long\n");
        arguments.back() = longestTaken;
        const Outcome taken = Run(arguments);
        // A name exactly at the limit succeeds, with status 0 and the file in place.
        EXPECT_EQ(taken.status, 0) << taken.err;
        EXPECT_TRUE(std::filesystem::exists(longestTaken));
    }
}

// What a command prints is settled before its file moves into place: output
// lost to a full device fails the command and leaves the earlier file.
TEST_F(HostErrorTest, StandardOutputThatCannotBeWrittenLeavesTheEarlierFile)
{
    const std::string host = VELLUMBRA_HOST_PATH;
    const std::string module = std::string(" --module ") + VELLUMBRA_MODULE_PATH;
    const struct
    {
        std::string target;
        std::string command;
    } cases[] = {
        {"g.wav", " generate " + PathFor("g.wav") + " --seconds 0.1"},
        {"r.wav", " render " + PathFor("stereo.wav") + " " + PathFor("r.wav") + module},
        {"s.json", " save-state " + PathFor("s.json") + module},
        {"s.state", " save-state " + PathFor("s.state") + module},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        const std::string target = PathFor(c.target);
        // An earlier file at each target, whose text must survive the failed run.
        std::ofstream(target) << "earlier";
        // Standard output goes to /dev/full as in the test above. The message must also say that
        // the target was not written and the earlier file is unchanged.
        const auto [status, errors] = StatusAndOutput(host + c.command + " 2>&1 >/dev/full");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, "vellumbra-host: cannot write to standard output; '" + target +
                              "' was not written, an earlier file of that name is unchanged\n");
        std::ifstream in(target);
        // The file is read back whole and must still hold exactly "earlier".
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "earlier");
    }
}

TEST_F(HostErrorTest, TheProgramItselfExitsNonZero)
{
    const std::string host = VELLUMBRA_HOST_PATH;
    // Only the exit status is checked, through the shell: 2 for an unknown option, 1 for input
    // that is no audio, 0 for --help, 2 for --version with an extra argument, and 2 for an unknown
    // parameter under the VST2 module.
    EXPECT_EQ(WEXITSTATUS(std::system((host + " --bogus 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((host + " --module " + VELLUMBRA_MODULE_PATH + " render " +
                                       PathFor("notes.txt") + " " + PathFor("x.wav") + " 2>/dev/null")
                                          .c_str())),
              1);
    EXPECT_EQ(WEXITSTATUS(std::system((host + " --help >/dev/null").c_str())), 0);
    EXPECT_EQ(WEXITSTATUS(std::system((host + " --version extra 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((host + " --module " + VELLUMBRA_VST2_MODULE_PATH +
                                       " info --set Wow=1 2>/dev/null")
                                          .c_str())),
              2);
}

} // namespace
