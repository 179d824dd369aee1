#pragma once

#include <functional>
#include <istream>
#include <string>

#include "host/commands/CommandLine.h"
#include "host/hosting/HostedPlugin.h"
#include "host/hosting/RunLoop.h"

// The editor of one instance with its page shown elsewhere (a browser driven
// by tests): writes the page the plug-in loads to options.pagePath, hands
// every script text the plug-in runs in the page to printLine, one call per
// text, and takes one line at a time from `in`:
//   {...}                     a message the page posted
//   loaded                    the page has finished loading
//   close                     the editor closes
//   values                    answers "// values [v0,...]", the plain values
//   state                     answers "// state " and the state document
//   set <index> <normalized>  a host change through the edit controller
// until the input ends, which closes the editor. Meanwhile this thread serves
// the run loop, so the plug-in's timers run in real time, and the demo
// signal plays through the instance at real-time pace on an audio thread.
// Diagnostics go to `err`.
void RunBridge(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::istream& in,
               const std::function<void(const std::string&)>& printLine, std::ostream& err);

// The bridge as the command runs it: the page's lines own `out` (when that is
// the process's standard output, whatever else the process writes there goes
// to standard error instead), commands come from standard input.
void RunBridgeCommand(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out);
