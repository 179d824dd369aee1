#pragma once

#include <ostream>
#include <string>
#include <vector>

// The whole command-line host: parses the arguments, does the command and
// answers the exit status (0 done, 1 failed, 2 wrong usage). Every failure is
// one line on `err`; nothing escapes as an exception.
int RunHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
