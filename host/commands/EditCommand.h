#pragma once

#include <ostream>

#include "host/commands/CommandLine.h"
#include "host/hosting/HostedPlugin.h"
#include "host/hosting/RunLoop.h"

// Opens the instance's editor in a window, as a host does, while the input
// file (or the demo signal) plays through the instance in a loop at
// real-time pace without sound; the window's GLib loop serves the run loop.
// Returns when the window is closed, after writing the state to
// options.stateToSave when one is given. Ctrl-C, kill (SIGTERM) and a closed
// terminal (SIGHUP) end the session as closing the window does, the state
// written all the same. Answers the exit status: 0, or 128 + the signal that
// ended the session. Throws HostError when no display is available.
int RunEditCommand(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out);
