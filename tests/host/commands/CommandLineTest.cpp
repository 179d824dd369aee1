/*
 * Checks ParseCommandLine, which turns an argument list into HostOptions or throws UsageError. The
 * tests read the fields each command fills and feed a table of malformed lists that must all
 * throw. They also match the error text for options given to the wrong command, for --version with
 * anything beside it, and for folders named as outputs. UsageMistake turns a throw into its
 * message and an accepted list into an empty string, so those cases can compare text directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/commands/CommandLine.h"
#include "host/common/HostError.h"
#include "tests/TestFolder.h"

namespace {

using Command = HostOptions::Command;

TEST(CommandLineTest, Commands)
{
    // Every render option in one list. A --set value may hold spaces, parentheses and a leading
    // minus; it is split at the '=' into name and value. So "Input Gain=-3.5" gives the pair
    // ("Input Gain", "-3.5") and is not read as an option.
    const HostOptions render = ParseCommandLine({"render", "in.wav", "out.flac", "--block", "64", "--set",
                                                 "Tape Type=Type II (Chrome)", "--set", "Input Gain=-3.5",
                                                 "--tail", "1.5", "--no-progress", "--load-state", "s.bin"});
    EXPECT_EQ(render.command, Command::kRender);
    EXPECT_EQ(render.inputPath, "in.wav");
    EXPECT_EQ(render.outputPath, "out.flac");
    EXPECT_EQ(render.blockSize, 64);
    // ASSERT rather than EXPECT, because the indexed reads below would run past the end if fewer
    // settings came back.
    ASSERT_EQ(render.parameterSettings.size(), 2u);
    EXPECT_EQ(render.parameterSettings[0].first, "Tape Type");
    EXPECT_EQ(render.parameterSettings[0].second, "Type II (Chrome)");
    EXPECT_EQ(render.parameterSettings[1].second, "-3.5");
    // Exact comparison is sound here because 1.5 is exactly representable in a double.
    EXPECT_EQ(render.tailSeconds, 1.5);
    EXPECT_EQ(render.progress, HostOptions::Progress::kOff);
    EXPECT_EQ(render.stateToLoad, "s.bin");

    EXPECT_EQ(ParseCommandLine({"info", "--module", "x.so"}).modulePath, "x.so");
    EXPECT_EQ(ParseCommandLine({"save-state", "a"}).command, Command::kSaveState);
    const HostOptions generate =
        ParseCommandLine({"generate", "d.wav", "--rate", "44100", "--channels", "1"});
    EXPECT_EQ(generate.command, Command::kGenerate);
    EXPECT_EQ(generate.sampleRate, 44100);
    EXPECT_EQ(generate.channels, 1);
    // --help after a command still yields kHelp, without the command's own file names.
    EXPECT_EQ(ParseCommandLine({"render", "--help"}).command, Command::kHelp);
    // generate makes test signals at every rate the plug-in runs at.
    for (const int rate : {8000, 768000})
        EXPECT_EQ(ParseCommandLine({"generate", "d.wav", "--rate", std::to_string(rate)}).sampleRate, rate);
}

TEST(CommandLineTest, MistakesAreUsageErrors)
{
    // Each list must throw: no command, an unknown command, too few or too many file names, an
    // option missing its value, and --block outside 1 to 8192 or not a whole number. Also a tail
    // of nan, an unknown --format, an output extension with no format, --set lacking a name or
    // '=', three channels, and rates just outside 8000 to 768000.
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"play"},
        {"render", "in.wav"},
        {"info", "extra"},
        {"render", "a.wav", "b.wav", "--block"},
        {"render", "a.wav", "b.wav", "--block", "0"},
        {"render", "a.wav", "b.wav", "--block", "8193"},
        {"render", "a.wav", "b.wav", "--block", "1.5"},
        {"render", "a.wav", "b.wav", "--block", "12x"},
        {"render", "a.wav", "b.wav", "--tail", "nan"},
        {"render", "a.wav", "b.wav", "--format", "8"},
        {"render", "a.wav", "b.xyz"},
        {"info", "--set", "Input Gain"},
        {"info", "--set", "=3"},
        {"info", "--bogus"},
        {"generate", "x.wav", "--channels", "3"},
        {"generate", "x.wav", "--rate", "7999"},
        {"generate", "x.wav", "--rate", "768001"},
    };
    for (const auto& arguments : mistakes)
    {
        // The list joined with spaces serves only as the failure message, so a failing case names
        // itself.
        std::string joined;
        for (const auto& argument : arguments)
            joined += argument + " ";
        EXPECT_THROW(ParseCommandLine(arguments), UsageError) << joined;
    }
}

TEST(CommandLineTest, OptionsOfAnotherCommandAreRefused)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is only the start of the expected error; what follows it is not checked. The
    // --block case shows that an option given before the command is still checked against that
    // command.
    const Case cases[] = {
        {{"render", "a.wav", "b.wav", "--rate", "44100"}, "--rate does not apply to 'render'; it belongs to generate"},
        {{"generate", "g.wav", "--set", "Link=on"},
         "--set does not apply to 'generate'; it belongs to info, render, save-state, edit and bridge"},
        {{"generate", "g.wav", "--module", "x.so"}, "--module does not apply to 'generate'"},
        {{"info", "--tail", "2"}, "--tail does not apply to 'info'; it belongs to render"},
        {{"--block", "64", "info"}, "--block does not apply to 'info'"},
        {{"save-state", "s.json", "--format", "16"},
         "--format does not apply to 'save-state'; it belongs to render and generate"},
        {{"info", "--progress"}, "--progress does not apply to 'info'"},
    };
    for (const Case& c : cases)
    {
        try
        {
            ParseCommandLine(c.arguments);
            // Reached only when parsing accepted the list; this fails the case and names the error
            // that was wanted.
            ADD_FAILURE() << c.message;
        }
        catch (const UsageError& error)
        {
            // rfind with position 0 looks only at the start, so it returns 0 exactly when the
            // error begins with the message.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // Help answers whatever else is there.
    EXPECT_EQ(ParseCommandLine({"generate", "--help", "--set"}).command, Command::kHelp);
}

// The first line of the UsageError the arguments meet; empty when they parse.
std::string UsageMistake(const std::vector<std::string>& arguments)
{
    // Only UsageError is caught; any other exception passes out and fails the calling test.
    try
    {
        ParseCommandLine(arguments);
    }
    catch (const UsageError& error)
    {
        return error.what();
    }
    return {};
}

TEST(CommandLineTest, VersionStandsAlone)
{
    EXPECT_EQ(ParseCommandLine({"--version"}).command, Command::kVersion);
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // --version refuses any other argument, before or after it, and names that argument. A --set
    // with no value is reported as that instead, and -h or --help does not win over --version the
    // way --help wins elsewhere.
    const Case cases[] = {
        {{"--version", "extra"}, "--version takes no other arguments, not 'extra'"},
        {{"extra", "--version"}, "--version takes no other arguments, not 'extra'"},
        {{"info", "--version"}, "--version takes no other arguments, not 'info'"},
        {{"--version", "--progress"}, "--version takes no other arguments, not '--progress'"},
        {{"--version", "--set"}, "--set needs a value"},
        {{"--version", "--help"}, "--version takes no other arguments, not '--help'"},
        {{"-h", "--version"}, "--version takes no other arguments, not '-h'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageMistake(c.arguments), c.message) << c.arguments.back();
}

TEST(CommandLineTest, AFolderGivenAsAnOutputIsSaidToBeOne)
{
    const std::filesystem::path folder = FreshTestFolder("command-line-folder");
    const std::string plain = folder.string();
    // A folder whose name ends in .wav: the error must still call it a folder and not accept the
    // extension.
    const std::string withExtension = (folder / "takes.wav").string();
    std::filesystem::create_directory(withExtension);
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // A trailing slash stays in the message as given. For edit and bridge, the message names the
    // option the path came with rather than "the output".
    const Case cases[] = {
        {{"render", "in.wav", plain}, "'" + plain + "' is a folder; the output wants a file name"},
        {{"render", "in.wav", plain + "/"}, "'" + plain + "/' is a folder; the output wants a file name"},
        {{"render", "in.wav", withExtension}, "'" + withExtension + "' is a folder; the output wants a file name"},
        {{"generate", plain, "--format", "16"}, "'" + plain + "' is a folder; the output wants a file name"},
        {{"save-state", plain}, "'" + plain + "' is a folder; the output wants a file name"},
        {{"edit", "--save-state", plain}, "'" + plain + "' is a folder; --save-state wants a file name"},
        {{"bridge", "--page", plain}, "'" + plain + "' is a folder; --page wants a file name"},
        // A name that is no folder keeps the extension's message.
        {{"render", "in.wav", (folder / "take").string()},
         "'" + (folder / "take").string() + "' has no extension; the output's extension picks its format: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageMistake(c.arguments).rfind(c.message, 0), 0u) << UsageMistake(c.arguments);
    std::filesystem::remove_all(folder);
}

} // namespace
