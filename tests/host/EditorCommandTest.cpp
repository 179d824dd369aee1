/*
 * Runs the built host program through the shell and checks its bridge and edit commands. Bridge
 * writes an HTML page, then answers lines from standard input with protocol lines on standard
 * output, while an idle timer adds SCVFD meter lines. RunProgram feeds a script from in.txt and
 * catches output and errors in out.txt and err.txt under the per-test folder from HostTestFiles.
 * Out and Err read those files back once the program has ended. Meters arrive whenever the timer
 * fires, so the script tests compare output only after WithoutMeters has dropped them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/HostTestFiles.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops each newline and adds no empty line after a final one.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class EditorCommands : public HostTestFiles
{
protected:
    // Runs the built program with the lines as standard input; answers its
    // exit status, with its output and errors kept in files.
    int RunProgram(const std::string& arguments, const std::string& input, const std::string& environment = "")
    {
        std::ofstream(PathFor("in.txt")) << input;
        // The environment text goes first so that a prefix such as env -u DISPLAY applies to the
        // host; VELLUMBRA_HOST_PATH and VELLUMBRA_MODULE_PATH come from the build.
        const std::string command = environment + " " + VELLUMBRA_HOST_PATH + " --module " + VELLUMBRA_MODULE_PATH +
                                    " " + arguments + " <" + PathFor("in.txt") + " >" + PathFor("out.txt") + " 2>" +
                                    PathFor("err.txt");
        // WEXITSTATUS takes the program's exit code out of the wait status that std::system
        // returns.
        return WEXITSTATUS(std::system(command.c_str()));
    }
    std::vector<std::string> Out() { return Lines(ReadFile(PathFor("out.txt"))); }
    std::string Err() { return ReadFile(PathFor("err.txt")); }
};

// Script texts only: the meters of the idle tick come whenever it runs.
std::vector<std::string> WithoutMeters(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
    {
        if (!line.starts_with("SCVFD("))
            kept.push_back(line);
    }
    return kept;
}

TEST_F(EditorCommands, BridgeWritesThePageAndSpeaksTheProtocolLineByLine)
{
    const std::string input = "values\n"
                              "loaded\n"
                              "{\"msg\":\"SPVFUI\",\"paramIdx\":10,\"value\":1}\n"
                              "{\"msg\":\"SAMFUI\",\"msgTag\":104,\"ctrlTag\":-1,\"data\":\"eyJhIjoxfQ==\"}\n"
                              "set 9 1\n"
                              "values\n"
                              "close\n"
                              "set 9 0\n"
                              "state\n";
    ASSERT_EQ(RunProgram("bridge --page " + PathFor("page.html") + " --set Routing=1", input), 0) << Err();

    const std::string page = ReadFile(PathFor("page.html"));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(page.ends_with("</html>\n"));

    const std::vector<std::string> lines = WithoutMeters(Out());
    // Thirty-seven lines: the first values answer, then 16 SCMFD and 16 SPVFD lines before the
    // SAMFD reply, then the SPVFD for set 9 1, the second values answer and the state answer. The
    // set 9 0 sent after close adds no line.
    ASSERT_EQ(lines.size(), 1u + 16 + 16 + 1 + 1 + 1 + 1);
    EXPECT_EQ(lines[0], "// values [1.0,1.0,1.0,1.0,0.0,0.0,0.0,1000.0,0.0,0.0,0.0,0.0,3.0,1.0,1.0,0.0]");
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(lines[1 + i].starts_with("SCMFD(" + std::to_string(i) + ", -1, ")) << lines[1 + i];
    // This is the fifteenth line of the SPVFD block, the one for parameter 14.
    EXPECT_EQ(lines[17 + 14], "SPVFD(14, 1.000000)");
    // The SAMFD reply answers the page's SAMFUI message; the plug-in's own output for that message
    // goes to standard error, which the last check looks at.
    EXPECT_TRUE(lines[33].starts_with("SAMFD(-2, ")) << lines[33];
    EXPECT_EQ(lines[34], "SPVFD(9, 1.000000)");
    // Compared with the first values answer, entry 9 now reads 1.0 after set 9 1, and entry 10
    // reads 2.0 after the page's SPVFUI message for parameter 10.
    EXPECT_EQ(lines[35], "// values [1.0,1.0,1.0,1.0,0.0,0.0,0.0,1000.0,0.0,1.0,2.0,0.0,3.0,1.0,1.0,0.0]");
    EXPECT_TRUE(lines[36].starts_with("// state {\"params\":[{\"name\":\"Mixer Enabled\",\"value\":1.0}")) << lines[36];
    // What the plug-in itself writes stays off the page's lines.
    EXPECT_THAT(Err(), HasSubstr("json: {\"a\":1}"));
}

TEST_F(EditorCommands, BridgeRunsTheIdleTimerInRealTime)
{
    // A second with the page loaded (counted from when the page is written,
    // whatever the start-up took), then a while with the editor closed.
    const std::string page = PathFor("page.html");
    // The shell loop polls every 0.05 s until the page file is non-empty, so the one-second wait
    // with the page loaded starts only once the page exists.
    const std::string command = "(echo loaded; while [ ! -s " + page + " ]; do sleep 0.05; done; sleep 1; echo close; " +
                                "sleep 0.3; echo values) | " + VELLUMBRA_HOST_PATH + " --module " +
                                VELLUMBRA_MODULE_PATH + " bridge --page " + page + " >" + PathFor("out.txt") + " 2>" +
                                PathFor("err.txt");
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0) << Err();
    const std::vector<std::string> lines = Out();
    // About twenty ticks of four meters each while open, none once closed.
    const auto meters = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("SCVFD(");
    });
    // Ten ticks of four meters is half the twenty or so expected in the open second.
    EXPECT_GE(meters, 4 * 10);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines.back().starts_with("// values ")) << lines.back();
    // The line just before the values answer is meter 3, the last of a tick, so the final tick
    // came out whole with only the values answer after it.
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("SCVFD(3, ")) << lines[lines.size() - 2];
    EXPECT_EQ(WithoutMeters(lines).size(), 34u);
}

TEST_F(EditorCommands, BridgeNeedsAPageAndNamesLinesItDoesNotKnow)
{
    // Without --page, bridge exits with status 2 and names the option on standard error.
    EXPECT_EQ(RunProgram("bridge", ""), 2);
    EXPECT_THAT(Err(), HasSubstr("--page"));
    // Unknown lines, including set 9 with no value, are named on standard error, and the exit
    // status stays 0.
    EXPECT_EQ(RunProgram("bridge --page " + PathFor("page.html"), "bogus\nset 9\n"), 0);
    EXPECT_THAT(Err(), HasSubstr("unknown line 'bogus'"));
    EXPECT_THAT(Err(), HasSubstr("unknown line 'set 9'"));
    EXPECT_TRUE(WithoutMeters(Out()).empty());
}

TEST_F(EditorCommands, EditSaysWhenThereIsNoDisplay)
{
    // env -u removes both display variables, so edit finds no display and exits with status 1.
    EXPECT_EQ(RunProgram("edit", "", "env -u DISPLAY -u WAYLAND_DISPLAY"), 1);
    EXPECT_THAT(Err(), HasSubstr("no display is available"));
}

} // namespace
