#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/audiofiles/OutputFormat.h"

// What the user asked the host to do.
struct HostOptions
{
    enum class Command
    {
        kHelp,
        kVersion,
        kInfo,
        kRender,
        kSaveState,
        kGenerate,
        kValidate,
        kEdit,
        kBridge
    };
    enum class Progress
    {
        kAuto,
        kOn,
        kOff
    };

    Command command = Command::kHelp;
    std::string inputPath;                                              // render, edit
    std::string outputPath;                                             // render, save-state, generate
    std::string modulePath;                                             // empty: the module next to the host
    std::vector<std::pair<std::string, std::string>> parameterSettings; // name, value
    std::string stateToLoad;
    std::string stateToSave; // edit: written when the window closes
    std::string pagePath;    // bridge: where the editor's page goes
    int blockSize = 512;
    double tailSeconds = 0.0;                                           // render: beyond the input's end
    std::optional<SampleFormat> sampleFormat;                           // render, generate
    Progress progress = Progress::kAuto;
    double seconds = 8.0; // generate
    int sampleRate = 48000;
    int channels = 2;
};

inline constexpr int kMaxBlockSize = 8192;

// Throws UsageError for anything it does not understand, for an option that
// does not belong to the command, for --version with anything else, for an
// output that is a folder, and for an audio output whose extension names no
// format written here.
HostOptions ParseCommandLine(const std::vector<std::string>& arguments);

