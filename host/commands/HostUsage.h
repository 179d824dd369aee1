#pragma once

#include <string>

// The text of --help: commands, options and the commands that take them,
// output and state files, parameter values, the columns of info, exit
// status and examples.
std::string HostUsage();

// The line of --version: the host's version and the libsndfile it uses.
std::string HostVersion();
