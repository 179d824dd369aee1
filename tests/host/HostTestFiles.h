#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/audiofiles/AudioFileReader.h"
#include "host/audiofiles/AudioFileWriter.h"
#include "host/commands/RunHost.h"
#include "tests/ChannelBlock.h"
#include "tests/TestFolder.h"

// Writes one vector of samples per channel as a complete audio file.
inline void WriteAudio(const std::string& path, int rate, int format,
                       const std::vector<std::vector<double>>& samples)
{
    const std::vector<const double*> pointers = ChannelPointers(samples);
    AudioFileWriter writer(path, rate, static_cast<int>(samples.size()), format);
    writer.Write(pointers.data(), static_cast<int64_t>(samples[0].size()));
    writer.Finish();
}

// Every sample of an audio file, one vector per channel.
inline std::vector<std::vector<double>> ReadAudio(const std::string& path)
{
    AudioFileReader reader(path);
    std::vector<std::vector<double>> samples(static_cast<size_t>(reader.Channels()),
                                             std::vector<double>(static_cast<size_t>(reader.Frames())));
    std::vector<double*> pointers = ChannelPointers(samples);
    EXPECT_EQ(reader.Read(pointers.data(), reader.Frames()), reader.Frames());
    return samples;
}

// A fresh folder per test, removed afterwards, and a way to run the host
// in-process against the built module.
class HostTestFiles : public ::testing::Test
{
protected:
    struct Outcome
    {
        int status;
        std::string out;
        std::string err;
    };

    HostTestFiles()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = FreshTestFolder("host-" + std::string(info->test_suite_name()) + "-" + info->name());
    }
    ~HostTestFiles() override { std::filesystem::remove_all(directory); }

    std::string PathFor(const std::string& name) const { return (directory / name).string(); }

    // Runs the host with the built module unless the arguments name another,
    // and renders without a progress bar. The command comes first.
    static Outcome Run(std::vector<std::string> arguments)
    {
        const std::string command = arguments.empty() ? "" : arguments[0];
        const bool loadsPlugin = command == "info" || command == "render" || command == "save-state";
        if (loadsPlugin && std::find(arguments.begin(), arguments.end(), "--module") == arguments.end())
            arguments.insert(arguments.end(), {"--module", VELLUMBRA_MODULE_PATH});
        if (command == "render")
            arguments.push_back("--no-progress");
        std::ostringstream out, err;
        const int status = RunHost(arguments, out, err);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path directory;
};
