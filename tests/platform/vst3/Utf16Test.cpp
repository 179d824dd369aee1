/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, with repair of bad input, and the
 * copying of text into fixed 128-unit fields.
 */
#include <gtest/gtest.h>

#include "platform/vst3/Utf16.h"

namespace vst3 {
namespace {

TEST(Utf16Test, RoundTripAndRepair)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
        std::string back;
    };
    // Cases cover plain ASCII, a two-byte sequence, a four-byte sequence that becomes a surrogate
    // pair, a stray invalid byte, and a truncated three-byte sequence. The truncated one gives one
    // replacement character per byte.
    const Case cases[] = {
        {"Type II (Chrome)", u"Type II (Chrome)", "Type II (Chrome)"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
        {"a\xFFz", u"a\uFFFDz", "a\xEF\xBF\xBDz"},
        {"\xE2\x82", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.back) << c.utf8;
    }
}

TEST(Utf16Test, String128IsCutAndTerminated)
{
    String128 field;
    // 200 characters are cut to 127, which leaves the last unit for the terminator.
    CopyToString128(std::string(200, 'x'), field);
    EXPECT_EQ(String128ToUtf8(field), std::string(127, 'x'));
    // The shorter copy reads back without the leftover x's, so a terminator is written after it.
    CopyToString128("dB", field);
    EXPECT_EQ(String128ToUtf8(field), "dB");
}

} // namespace
} // namespace vst3
