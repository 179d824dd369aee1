/*
 * Converts text between UTF-8 and UTF-16, and into and out of the fixed 128-unit String128 fields,
 * with U+FFFD standing in for malformed input in either direction. Each direction passes through
 * single code points. DecodeUtf8 and EncodeUtf8 handle the UTF-8 side, and the public functions
 * split or join surrogate pairs.
 */
#include "platform/vst3/Utf16.h"

#include <algorithm>

namespace vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `at`, advancing it; malformed input yields
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view text, size_t& at)
{
    // ASCII bytes map to themselves and consume only the lead byte.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the number of continuation bytes. For example, 0xC3 0xA9
    // yields (0x03 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0)
    {
        length = 1, code = lead & 0x1F, minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 2, code = lead & 0x0F, minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 3, code = lead & 0x07, minimum = 0x10000;
    }
    else
    {
        return kReplacement;
    }
    if (text.size() - at < static_cast<size_t>(length))
        return kReplacement;
    for (int i = 0; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(text[at + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (next & 0x3F);
    }
    at += static_cast<size_t>(length);
    // By this point the whole sequence has been consumed. Overlong forms such as 0xC0 0x80 (code
    // 0, below minimum 0x80), values above U+10FFFF and surrogates are each replaced as one unit.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    return code;
}

void EncodeUtf8(char32_t code, std::string& out)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (size_t at = 0; at < text.size();)
    {
        const char32_t code = DecodeUtf8(text, at);
        if (code >= 0x10000)
        {
            // For example, U+1F600 leaves 0xF600, which splits into the high unit 0xD83D and the
            // low unit 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t at = 0; at < text.size(); ++at)
    {
        char32_t code = text[at];
        // Only a high surrogate directly followed by a low one forms a pair; any other surrogate
        // becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = kReplacement;
        }
        EncodeUtf8(code, out);
    }
    return out;
}

void CopyToString128(std::string_view text, String128 field)
{
    const std::u16string wide = Utf8ToUtf16(text);
    // Capping at 127 units leaves room for the terminator written at field[count].
    size_t count = std::min<size_t>(wide.size(), 127);
    // Never leave half of a surrogate pair at the cut.
    if (count > 0 && count < wide.size() && wide[count - 1] >= 0xD800 && wide[count - 1] <= 0xDBFF)
        --count;
    std::copy_n(wide.begin(), count, field);
    field[count] = 0;
}

std::string String128ToUtf8(const String128 field)
{
    // If there is no terminator, all 128 units are taken.
    const auto end = std::find(field, field + 128, TChar{0});
    return Utf16ToUtf8(std::u16string_view(field, static_cast<size_t>(end - field)));
}

std::string TCharToUtf8(const TChar* text)
{
    if (text == nullptr)
        return {};
    // The view measures up to the first zero unit, so text must be zero-terminated.
    return Utf16ToUtf8(std::u16string_view(text));
}

} // namespace vst3
