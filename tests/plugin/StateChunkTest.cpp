/*
 * Checks the state chunk, a 4-byte length followed by a JSON document of named parameter values,
 * as the plug-in writes it and as it reads it back. A good document sets the values it names and
 * runs two hooks for each parameter. Any fault sets no value and runs no hook, and the first fault
 * fills preset slot 0, named "Empty", with the state as it then stood. The read returns the
 * position just past the text, or -1.
 */
#include "plugin/StateChunk.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/DefaultStateDocument.h"
#include "tests/plugin/StateChunkTestPlugin.h"

namespace {

using iplug::IByteChunk;
using iplug::kSourcePresetRecall;

std::string ChunkText(const IByteChunk& chunk, int from = 0)
{
    // Copies the bytes from offset from to the end as text; from 4 skips the length prefix.
    return std::string(reinterpret_cast<const char*>(chunk.GetData()) + from, chunk.Size() - from);
}

// [length][text] with the length given separately, so it can lie.
IByteChunk ChunkOf(const std::string& text, int32_t length)
{
    IByteChunk chunk;
    chunk.PutInt32(length);
    chunk.PutBytes(text.data(), static_cast<int>(text.size()));
    return chunk;
}

IByteChunk ChunkOf(const std::string& text)
{
    return ChunkOf(text, static_cast<int32_t>(text.size()));
}

std::string Element(const char* name, const char* value)
{
    // The value is spliced in raw, so callers pass JSON literals such as 12.34, true or a quoted
    // string.
    return std::string(R"({"name":")") + name + R"(","value":)" + value + "}";
}

// 593 bytes of text plus the 4-byte length make 597. 593 is 0x251, so the prefix reads 0x51 0x02 0
// 0, low byte first.
TEST(StateChunk, DefaultDocumentIsExactly593BytesBehindItsLength)
{
    ASSERT_EQ(kDefaultDocument.size(), 593u);
    StateChunkTestPlugin plugin;
    IByteChunk chunk;
    EXPECT_TRUE(plugin.WriteStateChunk(chunk));
    ASSERT_EQ(chunk.Size(), 597);
    const uint8_t length[] = {0x51, 0x02, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(chunk.GetData(), length, 4), 0);
    EXPECT_EQ(ChunkText(chunk, 4), kDefaultDocument);
}

// Writing appends: 3 bytes of abc, the 4-byte length, then the 593-byte document make 600, with
// the text starting at offset 7.
TEST(StateChunk, WriteAppendsBehindWhatTheChunkHolds)
{
    StateChunkTestPlugin plugin;
    IByteChunk chunk;
    chunk.PutBytes("abc", 3);
    EXPECT_TRUE(plugin.WriteStateChunk(chunk));
    EXPECT_EQ(chunk.Size(), 600);
    EXPECT_EQ(ChunkText(chunk).substr(0, 3), "abc");
    EXPECT_EQ(ChunkText(chunk, 7), kDefaultDocument);
}

// Whole numbers keep a trailing .0, so -12 is written as -12.0. Others take their shortest digits,
// e.g. 250 times the square root of 20 becomes 1118.033988749895.
TEST(StateChunk, NumbersKeepAFractionAndTheShortestDigits)
{
    StateChunkTestPlugin plugin;
    plugin.GetParam(kInputGain)->Set(12.34);
    plugin.GetParam(kOutputGain)->Set(-12);
    plugin.GetParam(kPeakGain)->Set(1e-5);
    plugin.GetParam(kPeakFrequency)->Set(250 * std::sqrt(20.0));
    IByteChunk chunk;
    plugin.WriteStateChunk(chunk);
    const std::string text = ChunkText(chunk, 4);
    EXPECT_NE(text.find(Element("Input Gain", "12.34")), std::string::npos) << text;
    EXPECT_NE(text.find(Element("Output Gain", "-12.0")), std::string::npos) << text;
    EXPECT_NE(text.find(Element("Peak Gain", "1e-05")), std::string::npos) << text;
    EXPECT_NE(text.find(Element("Peak Frequency", "1118.033988749895")), std::string::npos) << text;
}

// A round trip returns the whole chunk size as the end. It runs the hooks in pairs, false then
// true, for each parameter in index order with the preset-recall source, and leaves slot 0
// unfilled.
TEST(StateChunk, WriteThenReadChangesNothingAndRunsEveryHookOnce)
{
    StateChunkTestPlugin plugin;
    plugin.GetParam(kInputGain)->Set(-7.25);
    plugin.GetParam(kTapeType)->Set(2);
    plugin.GetParam(kPeakFrequency)->Set(333.3);
    const auto before = plugin.Values();
    IByteChunk chunk;
    plugin.WriteStateChunk(chunk);

    EXPECT_EQ(plugin.ReadStateChunk(chunk, 0), chunk.Size());
    EXPECT_EQ(plugin.Values(), before);
    std::vector<StateChunkTestPlugin::Hook> expected;
    for (int i = 0; i < kNumParams; ++i)
    {
        expected.push_back({false, i, kSourcePresetRecall});
        expected.push_back({true, i, kSourcePresetRecall});
    }
    EXPECT_EQ(plugin.hooks, expected);
    EXPECT_FALSE(plugin.GetPreset(0).filled);
}

// Each case starts from a plug-in with every parameter at its default except
// "Input Gain" at -1 and "Peak Gain" at 2, so "kept" is visible.
struct ReadCase
{
    const char* label;
    IByteChunk chunk;
    // Offset where the length prefix is read; the text follows it.
    int startPos;
    int expectedEnd; // -1 for a state that cannot be read
    bool documentRead; // hooks ran, preset slot untouched
    // Only these parameters are checked, including ones that must keep their starting values.
    std::vector<std::pair<ParamIndex, double>> expectedValues;
};

std::vector<ReadCase> ReadCases()
{
    auto doc = [](const std::string& elements) {
        return R"({"params":[)" + elements + R"(],"version":"1.0.1"})";
    };
    auto chunkOf = [](const std::string& text) { return ChunkOf(text); };
    // A good read ends past the 4-byte prefix and the text, so the expected end is 4 plus the
    // text's length.
    auto endOf = [](const std::string& text) { return 4 + static_cast<int>(text.size()); };
    std::vector<ReadCase> cases;
    auto add = [&](const char* label, const std::string& text, bool read,
                   std::vector<std::pair<ParamIndex, double>> values) {
        cases.push_back({label, chunkOf(text), 0, read ? endOf(text) : -1, read, std::move(values)});
    };

    // Values are stepped and clamped to each parameter's range. Booleans round at 0.5, lists round
    // and then clamp, frequencies clamp to 5000 Hz, and gains stay exact.
    add("boolean 0.5 steps up", doc(Element("Mixer Enabled", "0.5")), true, {{kMixerEnabled, 1}});
    add("boolean 0.49 steps down", doc(Element("Mixer Enabled", "0.49")), true, {{kMixerEnabled, 0}});
    add("list clamps 7 to 3", doc(Element("Oversampling", "7")), true, {{kOversampling, 3}});
    add("list steps 2.6 to 3, clamped to 2", doc(Element("Tape Type", "2.6")), true, {{kTapeType, 2}});
    add("frequency clamps", doc(Element("Peak Frequency", "10000")), true, {{kPeakFrequency, 5000}});
    add("gain is not quantised", doc(Element("Input Gain", "12.34")), true, {{kInputGain, 12.34}});
    add("integer accepted", doc(Element("Routing", "1")), true, {{kRouting, 1}});
    // Input Gain and Peak Gain are not named, so they keep -1 and 2; unnamed Oversampling shows
    // its default of 3.
    add("reverse order, two elements", doc(Element("Link", "1.0") + "," + Element("Tape Speed", "1.0")), true,
        {{kLink, 1}, {kTapeSpeed, 1}, {kInputGain, -1}, {kPeakGain, 2}, {kOversampling, 3}});
    add("later duplicate wins", doc(Element("Peak Gain", "5") + "," + Element("Peak Gain", "-4")), true,
        {{kPeakGain, -4}});
    add("unknown name with any value is ignored",
        doc(R"({"name":"Wow","value":"loud"},)" + Element("Peak Gain", "3")), true, {{kPeakGain, 3}});
    add("extra keys and whitespace",
        "{ \"version\" : 7, \"extra\":[1],\n \"params\" : [ " + Element("Tape Type", "1") + " ] }  \n", true,
        {{kTapeType, 1}});
    // Without a params array there is nothing to read, so the result is -1 and the slot fills.
    add("no params member is no state", R"({"version":"1.0.1"})", false, {{kInputGain, -1}});
    add("null document is no state", "null", false, {{kInputGain, -1}});

    // Each of these documents is rejected as a whole: one bad element keeps even earlier good ones
    // from being set, so Input Gain 5 leaves -1.
    add("true is not a number", doc(Element("Routing", "true")), false, {{kRouting, 0}});
    add("missing value sets nothing, not even earlier elements",
        doc(Element("Input Gain", "5") + R"(,{"name":"Link"},)" + Element("Peak Gain", "3")), false,
        {{kInputGain, -1}, {kLink, 0}, {kPeakGain, 2}});
    add("string value", doc(Element("Peak Gain", "\"3\"")), false, {{kPeakGain, 2}});
    add("element without a name", doc(Element("Input Gain", "4") + R"(,{"value":1})"), false,
        {{kInputGain, -1}});
    add("element that is no object", doc(Element("Peak Gain", "4") + ",1"), false, {{kPeakGain, 2}});
    add("params as a number", R"({"params":3})", false, {{kInputGain, -1}});
    add("params as an object", R"({"params":{"name":"Link","value":1}})", false, {{kLink, 0}});
    add("top-level array", "[1]", false, {{kInputGain, -1}});
    add("trailing character", doc(Element("Peak Gain", "1")) + "x", false, {{kPeakGain, 2}});
    // Only whitespace may follow the document; any other character fails it.
    add("trailing spaces are fine", doc(Element("Peak Gain", "1")) + "   ", true, {{kPeakGain, 1}});
    add("comments are not allowed", R"({"params":[] /* none */})", false, {});
    // 1e400 lies beyond the range of a double, so the read fails.
    add("number too large", doc(Element("Peak Gain", "1e400")), false, {{kPeakGain, 2}});

    cases.push_back({"length 0", ChunkOf("", 0), 0, -1, false, {}});
    // The length also covers a zero byte and the 7 bytes after it. The text ends at the zero byte,
    // yet the end still counts the full length.
    const std::string zeroInside = doc(Element("Link", "1")) + std::string("\0garbage", 8);
    cases.push_back(
        {"zero byte ends the text", ChunkOf(zeroInside), 0, endOf(zeroInside), true, {{kLink, 1}}});
    cases.push_back({"length beyond the chunk", ChunkOf(doc(""), 1000), 0, -1, false, {}});
    IByteChunk shortChunk;
    // Two bytes cannot hold the 4-byte length, so the read fails before any text.
    shortChunk.PutBytes("\x05\x00", 2);
    cases.push_back({"chunk too short for the length", shortChunk, 0, -1, false, {}});
    cases.push_back({"negative start", ChunkOf(doc("")), -1, -1, false, {}});
    IByteChunk prefixed;
    prefixed.PutBytes("xyz", 3);
    const std::string text = doc(Element("Tape Hiss", "0"));
    prefixed.PutInt32(static_cast<int32_t>(text.size()));
    prefixed.PutBytes(text.data(), static_cast<int>(text.size()));
    cases.push_back({"read from a later position", prefixed, 3, 3 + endOf(text), true, {{kTapeHiss, 0}}});
    // 0x7FFFFFFE plus the 4-byte prefix exceeds the int range, and the read still fails with -1.
    cases.push_back({"length near the largest int", ChunkOf("{}", 0x7FFFFFFE), 0, -1, false, {}});
    return cases;
}

TEST(StateChunk, ReadingEdgeCases)
{
    for (const ReadCase& c : ReadCases())
    {
        SCOPED_TRACE(c.label);
        StateChunkTestPlugin plugin;
        plugin.GetParam(kInputGain)->Set(-1);
        plugin.GetParam(kPeakGain)->Set(2);

        EXPECT_EQ(plugin.ReadStateChunk(c.chunk, c.startPos), c.expectedEnd);
        for (const auto& [index, value] : c.expectedValues)
            EXPECT_DOUBLE_EQ(plugin.GetParam(index)->Value(), value) << plugin.GetParam(index)->GetName();
        // A good read runs two hooks per parameter and leaves the slot unfilled; a failed one runs
        // none and fills it.
        EXPECT_EQ(plugin.hooks.size(), c.documentRead ? 2u * kNumParams : 0u);
        EXPECT_EQ(plugin.GetPreset(0).filled, !c.documentRead);
        if (!c.documentRead)
        {
            EXPECT_EQ(plugin.GetPreset(0).name, "Empty");
            // The slot holds the state as it was after the fault.
            StateChunkTestPlugin fresh;
            // Reading the stored slot into a fresh plug-in reproduces the values as they stood,
            // the -1 and 2 included.
            fresh.ReadStateChunk(plugin.GetPreset(0).state, 0);
            EXPECT_EQ(fresh.Values(), plugin.Values());
        }
    }
}

// After a first failure fills the slot, a second one with Link changed leaves the stored state as
// it was.
TEST(StateChunk, OnlyTheFirstFaultFillsThePresetSlot)
{
    StateChunkTestPlugin plugin;
    plugin.ReadStateChunk(ChunkOf("nonsense"), 0);
    const IByteChunk first = plugin.GetPreset(0).state;
    plugin.GetParam(kLink)->Set(1);
    plugin.ReadStateChunk(ChunkOf("nonsense"), 0);
    EXPECT_EQ(ChunkText(plugin.GetPreset(0).state), ChunkText(first));
}

} // namespace
