#pragma once

#include <ostream>
#include <string>

// `vellumbra-host validate`: loads the module at modulePath through its
// entry and checks it as plug-in validators do, one line per check and a
// summary. Returns the exit status: 0 when every check passed.
int ValidateModule(const std::string& modulePath, std::ostream& out);
