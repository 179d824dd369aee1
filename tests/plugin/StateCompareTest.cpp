#include <gtest/gtest.h>

#include <string>

#include "platform/iplug/IByteChunk.h"
#include "tests/plugin/PluginTestHost.h"

// Whether a state is the one in effect, as a host asks when it compares a
// chunk with the active one (AAX): a state just read is, whatever reading
// had to do to its values.

namespace {

using namespace plugin_test;

iplug::IByteChunk ChunkOf(const std::string& document)
{
    iplug::IByteChunk chunk;
    chunk.PutInt32(static_cast<int32_t>(document.size()));
    chunk.PutBytes(document.data(), static_cast<int>(document.size()));
    return chunk;
}

TEST(StateCompare, AStateJustReadIsCurrentAlsoWhereItsValuesWereSteppedOrClamped)
{
    struct Case
    {
        const char* name;
        const char* document;
    };
    const Case cases[] = {
        {"values as stored", R"({"params":[{"name":"Tape Type","value":1.0},{"name":"Input Gain","value":-3.5}]})"},
        {"between the steps of a list", R"({"params":[{"name":"Tape Type","value":1.4}]})"},
        {"between off and on", R"({"params":[{"name":"Mixer Enabled","value":0.49}]})"},
        {"above the range", R"({"params":[{"name":"Peak Frequency","value":10000.0},)"
                            R"({"name":"Oversampling","value":7.0}]})"},
        {"below the range", R"({"params":[{"name":"Output Gain","value":-99.0}]})"},
        {"named twice, the later value set", R"({"params":[{"name":"Tape Type","value":1.0},)"
                                             R"({"name":"Tape Type","value":3.0}]})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestInstance t;
        const iplug::IByteChunk chunk = ChunkOf(c.document);
        ASSERT_GE(t.plugin->ReadStateChunk(chunk, 0), 0);
        EXPECT_TRUE(t.plugin->IsStateCurrent(chunk, 0, 0.0));
    }
}

TEST(StateCompare, AStateIsNotCurrentOnceAValueItNamesHasMoved)
{
    TestInstance t;
    const iplug::IByteChunk chunk = ChunkOf(R"({"params":[{"name":"Tape Type","value":1.4}]})");
    ASSERT_GE(t.plugin->ReadStateChunk(chunk, 0), 0);
    t.Edit(kTapeType, 2.0);
    EXPECT_FALSE(t.plugin->IsStateCurrent(chunk, 0, 0.0));
    // Parameters it does not name may move freely.
    t.Edit(kTapeType, 1.0);
    t.Edit(kInputGain, 6.0);
    EXPECT_TRUE(t.plugin->IsStateCurrent(chunk, 0, 0.0));
}

} // namespace
