#pragma once

#include <string>

// ASCII case changes for names and messages, independent of the locale.
std::string LowerCase(std::string text);
// "No such file" -> "no such file", for a text quoted inside a sentence.
std::string LowerCaseFirst(std::string text);
// A path's extension with its dot, lower-cased: ".WAV" and ".wav" pick the
// same format.
std::string LowerCaseExtension(const std::string& path);
