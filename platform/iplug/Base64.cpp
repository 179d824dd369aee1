/*
 * Converts bytes to and from standard base64 text. Encoding packs each three bytes into 24 bits
 * and emits four six-bit characters, padding a one- or two-byte tail with '='. Decoding looks each
 * character up in a 256-entry table built at compile time from the same alphabet.
 */
#include "platform/iplug/Base64.h"

#include <array>

namespace iplug {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeSextets()
{
    std::array<int8_t, 256> sextets{};
    // Every byte value outside the alphabet, including the terminator and '=', maps to -1.
    sextets.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i)
        sextets[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return sextets;
}

constexpr std::array<int8_t, 256> kSextets = MakeSextets();

} // namespace

std::string Base64Encode(const uint8_t* data, size_t size)
{
    std::string text;
    // Four characters per started group of three: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const uint32_t bits = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
        text += kAlphabet[bits >> 18];
        text += kAlphabet[bits >> 12 & 63];
        text += kAlphabet[bits >> 6 & 63];
        text += kAlphabet[bits & 63];
    }
    if (const size_t rest = size - i; rest > 0)
    {
        const uint32_t bits = uint32_t{data[i]} << 16 | (rest == 2 ? uint32_t{data[i + 1]} << 8 : 0);
        text += kAlphabet[bits >> 18];
        text += kAlphabet[bits >> 12 & 63];
        text += rest == 2 ? kAlphabet[bits >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

size_t Base64Decode(const char* text, uint8_t* out, size_t capacity)
{
    size_t written = 0;
    uint32_t accumulator = 0;
    int pending = 0;
    for (const char* c = text; written < capacity; ++c)
    {
        const int8_t sextet = kSextets[static_cast<uint8_t>(*c)];
        if (sextet == kNotInAlphabet)
            break;
        // At most 13 bits are ever pending before a byte is taken, so keeping 24 loses nothing.
        accumulator = (accumulator << 6 | static_cast<uint32_t>(sextet)) & 0xFFFFFF;
        pending += 6;
        if (pending >= 8)
        {
            pending -= 8;
            // Example: 'T' then 'Q' give 12 pending bits; the top eight, 0x4D, are written and 4
            // stay pending.
            out[written++] = static_cast<uint8_t>(accumulator >> pending);
        }
    }
    return written;
}

} // namespace iplug
