#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

// An empty folder under the system's temporary folder for one test. Its name
// carries the process id, so runs of the same test by other builds or
// checkouts on the machine never share it. The caller removes it.
inline std::filesystem::path FreshTestFolder(const std::string& name)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("vellumbra-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
