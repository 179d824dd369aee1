/*
 * Tests a base64 encoder and decoder against the standard vectors, against every byte value, and
 * at the points where decoding stops. Decode sizes a buffer to the given capacity and then shrinks
 * it to the count the decoder returns.
 */
#include "platform/iplug/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& bytes)
{
    return iplug::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Decode(const char* text, size_t capacity)
{
    std::string bytes(capacity, '\0');
    // Base64Decode returns the number of bytes it wrote, which is at most capacity.
    bytes.resize(iplug::Base64Decode(text, reinterpret_cast<uint8_t*>(bytes.data()), capacity));
    return bytes;
}

// The test vectors of the base64 standard (RFC 4648, section 10).
struct Vector
{
    std::string bytes;
    const char* text;
};
const Vector kStandardVectors[] = {
    {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, StandardVectorsBothWays)
{
    for (const Vector& v : kStandardVectors)
    {
        EXPECT_EQ(Encode(v.bytes), v.text) << v.bytes;
        EXPECT_EQ(Decode(v.text, 16), v.bytes) << v.text;
    }
}

TEST(Base64, EveryByteValueAndBothHighCharacters)
{
    // These bytes are chosen so the output uses the two highest alphabet characters, '+' and '/'.
    EXPECT_EQ(Encode(std::string("\xfb\xff\xbf", 3)), "+/+/");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // A capacity of 256 fits the decoded bytes exactly.
    EXPECT_EQ(Decode(Encode(all).c_str(), 256), all);
}

TEST(Base64, DecodingStopsOutsideTheAlphabetAndAtTheCapacity)
{
    struct Case
    {
        const char* text;
        size_t capacity;
        std::string bytes;
    };
    // Decoding stops at a newline, a space or after padding, so "Zm8=Zm9v" yields only "fo"; a
    // capacity of 4 cuts "foobar" to "foob".
    const Case cases[] = {
        {"Zm9v\nYmFy", 16, "foo"},
        {"Zm9v YmFy", 16, "foo"},
        {"Zm9vYmFy", 4, "foob"},
        {"Zm9vYmFy", 0, ""},
        {"Zm8=Zm9v", 16, "fo"},
        {"Z", 16, ""}, // six bits make no byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text, c.capacity), c.bytes) << c.text;
}

} // namespace
