#pragma once

#include <sndfile.h>

#include <cstdint>
#include <istream>
#include <string>

// What libsndfile found on opening a file, held against what the file's
// header announces: the checks that tell a complete input from a cut one.

// libsndfile's log of opening the file: one line per header field it read.
std::string LibsndfileLog(SNDFILE* file);

// Whether the log shows the header announcing more data than the file holds:
// a chunk's line "<chunk> : <announced> (should be <there>)" with more
// announced than there (of the indented lines, the header's fields, only the
// few that are sizes), or a frame count that the header gives and the data
// do not match.
// A streamed file announces the largest size instead, meaning "unknown".
bool HeaderAnnouncesMore(const std::string& log);

// Whether a CAF's data chunk, whose size the log gives, holds more frames
// than the `frames` libsndfile found in the file (libsndfile lets a few
// missing bytes pass).
bool CafDataAnnouncesMore(const std::string& log, int64_t frames);


// What, beyond what libsndfile refuses itself, makes the file it opened as
// `info` (its log `log`, its bytes `bytes`) a cut or a stream libsndfile
// would read only in part, as the end of a sentence that starts with the
// file's name ("is cut short: ..."); empty when nothing does.
std::string InputHeaderFault(const std::string& log, const SF_INFO& info, std::istream& bytes);
