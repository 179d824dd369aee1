#pragma once

#include <string>
#include <string_view>

#include "platform/vst3/Types.h"

namespace vst3 {

// Converts between UTF-8 and the UTF-16 texts of the interfaces. Invalid
// input bytes or unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Copies `text` into a 128-unit field, cut to fit and zero-terminated.
void CopyToString128(std::string_view text, String128 field);
// The text of a zero-terminated field of at most 128 units.
std::string String128ToUtf8(const String128 field);
// The text of a zero-terminated UTF-16 string of any length.
std::string TCharToUtf8(const TChar* text);

} // namespace vst3
