/*
 * Turns the argument list into HostOptions. Options may come before, between or after the
 * positional words. An option that takes a value consumes the next argument, and numbers are
 * checked against fixed ranges, with UsageError for anything wrong. After the scan, the first
 * positional word is the command, and its count of file names is checked.
 */
#include "host/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/HostError.h"
#include "host/ValueFormat.h"

namespace {

std::string Shortest(double value)
{
    char text[32];
    // %g gives the short form, so the limits print as "3600" and "0.001".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

double ParseOptionNumber(const std::string& option, const std::string& text, double minimum, double maximum)
{
    double value = 0.0;
    // An unreadable number and one out of range get the same message, naming the range.
    if (!ParseNumber(text, value) || value < minimum || value > maximum)
    {
        throw UsageError(option + " wants a number from " + Shortest(minimum) + " to " + Shortest(maximum) +
                         ", not '" + text + "'");
    }
    return value;
}

int ParseWhole(const std::string& option, const std::string& text, int minimum, int maximum)
{
    // The range is checked before wholeness: "--channels 3" is reported as out of range,
    // "--channels 1.5" as not whole.
    const double value = ParseOptionNumber(option, text, minimum, maximum);
    if (value != std::floor(value))
        throw UsageError(option + " wants a whole number, not '" + text + "'");
    return static_cast<int>(value);
}

void ExpectArgumentCount(const std::string& command, const std::vector<std::string>& positional, size_t count)
{
    // `positional` still holds the command itself, hence one more: render needs three words.
    if (positional.size() != count + 1)
    {
        throw UsageError("'" + command + "' takes " + std::to_string(count) + " file name" +
                         (count == 1 ? "" : "s"));
    }
}

} // namespace

HostOptions ParseCommandLine(const std::vector<std::string>& arguments)
{
    HostOptions options;
    std::vector<std::string> positional;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // Advances `i` past the value it returns, so the loop skips it; the value is taken even if
        // it starts with '-'.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "-h" || argument == "--help")
        {
            // Help returns at once, so nothing after it is checked and no command is needed.
            options.command = HostOptions::Command::kHelp;
            return options;
        }
        else if (argument == "--module")
        {
            // A repeated single-value option keeps its last value; only --set accumulates.
            options.modulePath = value();
        }
        else if (argument == "--set")
        {
            const std::string& setting = value();
            const size_t equals = setting.find('=');
            // The split is at the first '=', so a value may contain '='. A leading '=' (no name)
            // is refused, but an empty value is kept.
            if (equals == std::string::npos || equals == 0)
            {
                throw UsageError("--set wants <parameter name>=<value>, not '" + setting + "'");
            }
            options.parameterSettings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        }
        else if (argument == "--load-state")
        {
            options.stateToLoad = value();
        }
        else if (argument == "--block")
        {
            options.blockSize = ParseWhole(argument, value(), 1, kMaxBlockSize);
        }
        else if (argument == "--tail")
        {
            // Left unset unless given, so the optional stays empty when --tail is absent.
            options.tailSeconds = ParseOptionNumber(argument, value(), 0.0, 3600.0);
        }
        else if (argument == "--progress")
        {
            options.progress = HostOptions::Progress::kOn;
        }
        else if (argument == "--no-progress")
        {
            options.progress = HostOptions::Progress::kOff;
        }
        else if (argument == "--seconds")
        {
            options.seconds = ParseOptionNumber(argument, value(), 0.001, 3600.0);
        }
        else if (argument == "--rate")
        {
            options.sampleRate = ParseWhole(argument, value(), 8000, 384000);
        }
        else if (argument == "--channels")
        {
            options.channels = ParseWhole(argument, value(), 1, 2);
        }
        else if (argument.size() > 1 && argument[0] == '-')
        {
            throw UsageError("unknown option '" + argument + "'");
        }
        else
        {
            positional.push_back(argument);
        }
    }

    if (positional.empty())
        throw UsageError("no command given");
    const std::string& command = positional[0];
    if (command == "info")
    {
        ExpectArgumentCount(command, positional, 0);
        options.command = HostOptions::Command::kInfo;
    }
    else if (command == "render")
    {
        ExpectArgumentCount(command, positional, 2);
        options.command = HostOptions::Command::kRender;
        options.inputPath = positional[1];
        options.outputPath = positional[2];
    }
    else if (command == "save-state")
    {
        ExpectArgumentCount(command, positional, 1);
        options.command = HostOptions::Command::kSaveState;
        options.outputPath = positional[1];
    }
    else if (command == "validate")
    {
        ExpectArgumentCount(command, positional, 0);
        options.command = HostOptions::Command::kValidate;
    }
    else if (command == "generate")
    {
        ExpectArgumentCount(command, positional, 1);
        options.command = HostOptions::Command::kGenerate;
        options.outputPath = positional[1];
    }
    else
    {
        throw UsageError("unknown command '" + command + "'");
    }
    return options;
}

const char* HostUsage()
{
    // The defaults and limits in this text are written out by hand; they must change along with
    // HostOptions' initial values and the ranges above.
    return R"usage(usage: vellumbra-host [options] <command>

commands:
  info                     show the plug-in's identity and its parameters as a host shows them
  render <input> <output>  render an audio file through the plug-in; the output's format follows
                           its extension (.wav .aiff .flac .ogg .caf .w64 .au), else the input's
  save-state <file>        write the plug-in's state, after --load-state and --set
  generate <output>        write a demo signal (a short phrase of plucked chords, bass and a
                           noise burst); needs no plug-in
  validate                 check the plug-in as plug-in validators do (odd rates and blocks,
                           parameter and state fuzz, threads, heap calls while processing)

options:
  --module <path>          the plug-in module (default: Vellumbra.so next to this program)
  --set <name>=<value>     set a parameter by its name to a number in its unit or to one of its
                           value texts, e.g. --set "Tape Type=Type II (Chrome)"; repeatable
  --load-state <file>      load a state written by save-state (or a host) before the settings
  --block <frames>         block size for rendering, 1 to 8192 (default 512)
  --tail <seconds>         render this long after the input ends (default: the plug-in's tail)
  --progress, --no-progress
                           progress bar on stderr (default: on a terminal, for files of 10 s or more)
  --seconds <s>            generate: duration (default 8)
  --rate <hz>              generate: sample rate (default 48000)
  --channels <n>           generate: 1 or 2 (default 2)
  -h, --help               this text
)usage";
}
