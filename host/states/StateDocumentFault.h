#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What in a saved state's document keeps the plug-in from reading it, in
// words naming the place: "\"params\" element 2 (\"Tape Type\") has no
// \"value\"". The document is read as the plug-in reads it: an object whose
// "params" is an array of objects, each with a string "name" and, where the
// name is one of `parameterNames`, a number "value". Empty when nothing of
// that is wrong or the bytes hold no document in any form's framing.
std::string StateDocumentFault(const std::vector<uint8_t>& state, const std::vector<std::string>& parameterNames);
