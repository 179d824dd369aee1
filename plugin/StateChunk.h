#pragma once

#include "platform/iplug/IByteChunk.h"
#include "platform/iplug/IPlugAPIBase.h"

// The state the host stores: one JSON document with every parameter's plain
// value by name and the version, behind its byte length as a 32-bit
// little-endian word. The plug-in's WriteStateChunk and ReadStateChunk hooks
// are these two functions.

// Appends [length][document] to the chunk; true when the chunk is not empty.
bool WriteStateDocument(const iplug::IPluginBase& plugin, iplug::IByteChunk& chunk);

// Reads one [length][document] at startPos and sets every parameter it names,
// then runs the parameter and editor hooks of every parameter with
// kSourcePresetRecall. Returns startPos + 4 + length. A document that cannot
// be read whole (or a length that does not fit in the chunk) changes no
// parameter, runs no hook, fills the empty preset slot with the current state
// under "Empty" and returns -1.
int ReadStateDocument(iplug::IPlugAPIBase& plugin, const iplug::IByteChunk& chunk, int startPos);

// Whether the document at startPos would leave every parameter within
// `tolerance` of its current value: the values it names, stepped and clamped
// as reading sets them, against the parameters' values. A document that cannot
// be read holds no settings and never matches.
bool StateDocumentMatches(const iplug::IPluginBase& plugin, const iplug::IByteChunk& chunk, int startPos,
                          double tolerance);
