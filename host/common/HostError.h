#pragma once

#include <stdexcept>
#include <string>

// A failure the host reports to the user as one line before it exits with a
// non-zero status.
class HostError : public std::runtime_error
{
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// Wrong use of the command line: reported with a hint to --help.
class UsageError : public HostError
{
public:
    explicit UsageError(const std::string& message) : HostError(message) {}
};
