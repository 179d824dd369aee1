#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/HostApp.h"

// A fresh folder per test and process, removed afterwards, and a way to run the host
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
        // The process id keeps builds whose tests run at the same time (a
        // sanitizer build beside a release one) out of each other's files.
        directory = std::filesystem::temp_directory_path() /
                    ("vellumbra-host-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
    }
    ~HostTestFiles() override { std::filesystem::remove_all(directory); }

    std::string PathFor(const std::string& name) const { return (directory / name).string(); }

    // Runs the host without a progress bar, with the built module unless the
    // arguments name another.
    static Outcome Run(std::vector<std::string> arguments)
    {
        if (std::find(arguments.begin(), arguments.end(), "--module") == arguments.end())
            arguments.insert(arguments.end(), {"--module", VELLUMBRA_MODULE_PATH});
        arguments.push_back("--no-progress");
        std::ostringstream out, err;
        const int status = RunHost(arguments, out, err);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path directory;
};
