/*
 * Turns the argument list into HostOptions using two tables: one gives each option's name, whether
 * it takes a value and a function that stores it; the other gives each command, how many file
 * names follow it and where they go, whether it writes audio, and which options it accepts.
 * ParseCommandLine sorts the arguments into options and positional words in one pass. It then
 * picks the command from the first positional word, checks the file count, and only then applies
 * the options in the order given, so a repeated option overwrites an earlier one while --set adds
 * a setting each time. Path and format checks run last, on the filled options.
 */
#include "host/commands/CommandLine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/common/HostError.h"
#include "host/hosting/ValueFormat.h"

namespace {

using Command = HostOptions::Command;

// generate makes signals at every rate the plug-in runs at.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 768000;

// The range is inclusive: --tail 3600 passes, 4000 fails.
double ParseOptionNumber(const std::string& option, const std::string& text, double minimum, double maximum)
{
    double value = 0.0;
    if (!ParseNumber(text, value) || value < minimum || value > maximum)
    {
        throw UsageError(option + " wants a number from " + FormatNumber(minimum) + " to " + FormatNumber(maximum) +
                         ", not '" + text + "'");
    }
    return value;
}

// The whole-number check follows the range check, so --rate 44100.5 gets the whole-number message.
int ParseWhole(const std::string& option, const std::string& text, int minimum, int maximum)
{
    const double value = ParseOptionNumber(option, text, minimum, maximum);
    if (value != std::floor(value))
        throw UsageError(option + " wants a whole number, not '" + text + "'");
    return static_cast<int>(value);
}

// For options without a value, apply receives an empty string.
struct OptionRule
{
    const char* name;
    bool takesValue;
    void (*apply)(HostOptions& options, const std::string& value);
};

const OptionRule kOptions[] = {
    {"--module", true, [](HostOptions& o, const std::string& v) { o.modulePath = v; }},
    {"--set", true,
     [](HostOptions& o, const std::string& v) {
         // Split at the first '=', so "gain=a=b" sets "gain" to "a=b"; "=1" is refused, while
         // "gain=" gives an empty value.
         const size_t equals = v.find('=');
         if (equals == std::string::npos || equals == 0)
             throw UsageError("--set wants <parameter name>=<value>, not '" + v + "'");
         o.parameterSettings.emplace_back(v.substr(0, equals), v.substr(equals + 1));
     }},
    {"--load-state", true, [](HostOptions& o, const std::string& v) { o.stateToLoad = v; }},
    {"--save-state", true, [](HostOptions& o, const std::string& v) { o.stateToSave = v; }},
    {"--input", true, [](HostOptions& o, const std::string& v) { o.inputPath = v; }},
    {"--page", true, [](HostOptions& o, const std::string& v) { o.pagePath = v; }},
    {"--block", true,
     [](HostOptions& o, const std::string& v) { o.blockSize = ParseWhole("--block", v, 1, kMaxBlockSize); }},
    {"--tail", true,
     [](HostOptions& o, const std::string& v) { o.tailSeconds = ParseOptionNumber("--tail", v, 0.0, 3600.0); }},
    {"--format", true,
     [](HostOptions& o, const std::string& v) {
         o.sampleFormat = ParseSampleFormat(v);
         if (!o.sampleFormat)
             throw UsageError("--format wants 16, 24, 32 or float, not '" + v + "'");
     }},
    {"--progress", false, [](HostOptions& o, const std::string&) { o.progress = HostOptions::Progress::kOn; }},
    {"--no-progress", false, [](HostOptions& o, const std::string&) { o.progress = HostOptions::Progress::kOff; }},
    {"--seconds", true,
     [](HostOptions& o, const std::string& v) { o.seconds = ParseOptionNumber("--seconds", v, 0.001, 3600.0); }},
    {"--rate", true,
     [](HostOptions& o, const std::string& v) { o.sampleRate = ParseWhole("--rate", v, kLowestRate, kHighestRate); }},
    {"--channels", true,
     [](HostOptions& o, const std::string& v) { o.channels = ParseWhole("--channels", v, 1, 2); }},
};

struct CommandRule
{
    const char* name;
    Command command;
    // At most 2, the slots in files; slots past fileCount stay unset and unread.
    int fileCount;
    // The file names land in these, in order.
    std::string HostOptions::*files[2];
    // Makes ParseCommandLine check outputPath's extension and --format through CheckOutputFormat.
    bool writesAudio;
    std::vector<std::string> options;
};

const std::vector<std::string> kPluginOptions = {"--module", "--set", "--load-state"};

const CommandRule kCommands[] = {
    {"info", Command::kInfo, 0, {}, false, kPluginOptions},
    {"render",
     Command::kRender,
     2,
     {&HostOptions::inputPath, &HostOptions::outputPath},
     true,
     {"--module", "--set", "--load-state", "--block", "--tail", "--format", "--progress", "--no-progress"}},
    {"save-state", Command::kSaveState, 1, {&HostOptions::outputPath}, false, kPluginOptions},
    {"generate",
     Command::kGenerate,
     1,
     {&HostOptions::outputPath},
     true,
     {"--seconds", "--rate", "--channels", "--format"}},
    {"validate", Command::kValidate, 0, {}, false, {"--module"}},
    {"edit", Command::kEdit, 0, {}, false, {"--module", "--set", "--load-state", "--save-state", "--input", "--block"}},
    {"bridge", Command::kBridge, 0, {}, false, {"--module", "--set", "--load-state", "--page", "--block"}},
};

const CommandRule& FindCommand(const std::string& name)
{
    for (const CommandRule& rule : kCommands)
    {
        if (name == rule.name)
            return rule;
    }
    throw UsageError("unknown command '" + name + "'");
}

const OptionRule& FindOption(const std::string& name)
{
    for (const OptionRule& rule : kOptions)
    {
        if (name == rule.name)
            return rule;
    }
    throw UsageError("unknown option '" + name + "'");
}

bool Takes(const CommandRule& command, const std::string& option)
{
    return std::find(command.options.begin(), command.options.end(), option) != command.options.end();
}

// "belongs to render and generate", for an option given to another command.
std::string Owners(const std::string& option)
{
    std::vector<std::string> owners;
    for (const CommandRule& rule : kCommands)
    {
        if (Takes(rule, option))
            owners.push_back(rule.name);
    }
    std::string text;
    for (size_t i = 0; i < owners.size(); ++i)
        text += (i == 0 ? "" : i + 1 == owners.size() ? " and " : ", ") + owners[i];
    return text;
}

// Said before the extension check, which would only find none.
void RefuseFolder(const std::string& path, const std::string& what)
{
    // The error_code keeps an unreadable path from throwing; unset (empty) paths are skipped.
    std::error_code error;
    if (!path.empty() && std::filesystem::is_directory(path, error))
        throw UsageError("'" + path + "' is a folder; " + what + " wants a file name");
}

} // namespace

HostOptions ParseCommandLine(const std::vector<std::string>& arguments)
{
    HostOptions options;
    std::vector<std::pair<const OptionRule*, std::string>> given;
    std::vector<std::string> positional;
    bool versionAsked = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Help returns at once, ignoring later arguments, but an unknown option before it has
        // already thrown.
        if (argument == "-h" || argument == "--help")
        {
            if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end())
                throw UsageError("--version takes no other arguments, not '" + argument + "'");
            options.command = Command::kHelp;
            return options;
        }
        if (argument == "--version")
        {
            versionAsked = true;
            continue;
        }
        // A lone "-" and any word not starting with '-' are positional.
        if (argument.size() < 2 || argument[0] != '-')
        {
            positional.push_back(argument);
            continue;
        }
        const OptionRule& rule = FindOption(argument);
        if (rule.takesValue && i + 1 >= arguments.size())
            throw UsageError(argument + " needs a value");
        // The next argument is taken as the value verbatim, even when it starts with '-'.
        given.emplace_back(&rule, rule.takesValue ? arguments[++i] : std::string());
    }

    // Checked after the loop, so an unknown option anywhere throws before --version is answered.
    if (versionAsked)
    {
        const auto other = std::find_if(arguments.begin(), arguments.end(),
                                        [](const std::string& argument) { return argument != "--version"; });
        if (other != arguments.end())
            throw UsageError("--version takes no other arguments, not '" + *other + "'");
        options.command = Command::kVersion;
        return options;
    }
    if (positional.empty())
        throw UsageError("no command given");
    const CommandRule& command = FindCommand(positional[0]);
    // For example "render in.wav" throws "'render' takes 2 file names".
    if (static_cast<int>(positional.size()) != command.fileCount + 1)
    {
        throw UsageError("'" + std::string(command.name) + "' takes " + std::to_string(command.fileCount) +
                         " file name" + (command.fileCount == 1 ? "" : "s"));
    }
    options.command = command.command;
    for (int file = 0; file < command.fileCount; ++file)
        options.*command.files[file] = positional[static_cast<size_t>(file) + 1];
    for (const auto& [rule, value] : given)
    {
        // Options are judged only now that the command is known; the message names every command
        // that takes the option.
        if (!Takes(command, rule->name))
        {
            throw UsageError(std::string(rule->name) + " does not apply to '" + command.name + "'; it belongs to " +
                             Owners(rule->name));
        }
        rule->apply(options, value);
    }
    RefuseFolder(options.outputPath, "the output");
    RefuseFolder(options.stateToSave, "--save-state");
    RefuseFolder(options.pagePath, "--page");
    if (command.writesAudio)
        CheckOutputFormat(options.outputPath, options.sampleFormat);
    if (command.command == Command::kBridge && options.pagePath.empty())
        throw UsageError("'bridge' needs --page <file>");
    return options;
}
