#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace iplug {

// Standard base64 ("A"-"Z", "a"-"z", "0"-"9", "+", "/"), padded with "=" to a
// multiple of four characters.
std::string Base64Encode(const uint8_t* data, size_t size);

// Decodes text from its first character into out: six bits per character,
// each full byte written as soon as it is complete. Stops at the first
// character outside the alphabet (the terminating zero, "=", a line break)
// or once capacity bytes are written, so it never reads past the text's
// terminator nor writes past capacity. Returns the bytes written.
size_t Base64Decode(const char* text, uint8_t* out, size_t capacity);

} // namespace iplug
