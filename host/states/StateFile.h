#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A plug-in state on disk. In memory it is what a VST3 host stores: the
// document's length (32-bit little-endian), the JSON document and the bypass
// word (32-bit, 0 or 1). A file whose name ends in .json holds the document
// alone, laid out to be read and edited, with the bypass switch as its
// member "bypass" (true or false; missing means off).

// Reads either form, and any file that holds just the document; other bytes
// come back as they are, for the plug-in to judge. Throws HostError when the
// file cannot be read or a document in it is no valid JSON object.
std::vector<uint8_t> ReadStateFile(const std::string& path);

// The parameter names the state's document gives values for, in its order;
// empty when the bytes hold no readable document.
std::vector<std::string> StateParameterNames(const std::vector<uint8_t>& state);

// Writes the state in the form the name asks for; the file appears only
// when complete, after beforeInPlace ran (PendingFile::Commit). A .json
// file's "bypass" is also true when `bypassed` says the host bypasses the
// plug-in, as a VST2 or AAX host does apart from the state it stores. Throws
// HostError when it cannot be written.
void WriteStateFile(const std::string& path, const std::vector<uint8_t>& state, bool bypassed = false,
                    const std::function<void()>& beforeInPlace = nullptr);

// For a state that exists nowhere else, such as an editing session's: writes
// it to `path` and, when that fails, keeps it in a new file of the temporary
// folder (or else the working folder) named after the target, with its
// extension and so its form; then throws HostError saying why the target
// was not written and where the state is.
void WriteStateFileOrKeep(const std::string& path, const std::vector<uint8_t>& state, bool bypassed = false);
