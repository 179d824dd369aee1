#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the user asked the host to do.
struct HostOptions
{
    enum class Command
    {
        kHelp,
        kInfo,
        kRender,
        kSaveState,
        kGenerate,
        kValidate
    };
    enum class Progress
    {
        kAuto,
        kOn,
        kOff
    };

    Command command = Command::kHelp;
    std::string inputPath;                                              // render
    std::string outputPath;                                             // render, save-state, generate
    std::string modulePath;                                             // empty: the module next to the host
    std::vector<std::pair<std::string, std::string>> parameterSettings; // name, value
    std::string stateToLoad;
    int blockSize = 512;
    std::optional<double> tailSeconds;
    Progress progress = Progress::kAuto;
    double seconds = 8.0; // generate
    int sampleRate = 48000;
    int channels = 2;
};

inline constexpr int kMaxBlockSize = 8192;

// Throws UsageError for anything it does not understand.
HostOptions ParseCommandLine(const std::vector<std::string>& arguments);

const char* HostUsage();
