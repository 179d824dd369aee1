#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

// What libsndfile found on opening a file, held against what the file's
// header announces: the checks that tell a complete input from a cut one.

// libsndfile's log of opening the file: one line per header field it read.
std::string LibsndfileLog(SNDFILE* file);

// Whether the log shows the header announcing more data than the file holds:
// a line "<chunk> : <announced> (should be <there>)" with more announced than
// there, or a frame count that the header gives and the data do not match.
// A streamed file announces the largest size instead, meaning "unknown".
bool HeaderAnnouncesMore(const std::string& log);

// Whether a CAF's data chunk, whose size the log gives, holds more frames
// than the `frames` libsndfile found in the file (libsndfile lets a few
// missing bytes pass).
bool CafDataAnnouncesMore(const std::string& log, int64_t frames);

