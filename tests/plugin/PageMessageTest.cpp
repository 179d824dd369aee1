/*
 * Feeds JSON texts to Vellumbra's ReceivePageMessage, as the editor page sends them, and checks
 * what reaches the plug-in's parameter values, the host notifier, the editor MIDI queue and
 * standard output. Receive wraps one message with a stdout capture and then drains one queued MIDI
 * message, so each check sees the effects of that message alone. Rejected texts must leave every
 * observable unchanged. Accepted ones become host-visible parameter edits, gestures or MIDI. The
 * arbitrary-message hook prints decoded data only for message tag 104.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/iplug/IMidiMsg.h"
#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads every parameter's plain value in index order, so one array comparison checks the whole
// parameter state at once.
std::array<double, kNumParams> Values(Vellumbra& plugin)
{
    std::array<double, kNumParams> values{};
    for (int i = 0; i < kNumParams; ++i)
        values[static_cast<size_t>(i)] = plugin.GetParam(i)->Value();
    return values;
}

// What a message made the plug-in do: its standard output, and whether any
// MIDI message is waiting for the audio thread.
struct Outcome
{
    std::string output;
    bool midiQueued = false;
};

// Taking the MIDI message also removes it from the queue, so a message queued by one text cannot
// show up again in a later outcome.
Outcome Receive(Vellumbra& plugin, const std::string& json)
{
    ::testing::internal::CaptureStdout();
    plugin.ReceivePageMessage(json.c_str());
    Outcome outcome;
    outcome.output = ::testing::internal::GetCapturedStdout();
    iplug::IMidiMsg msg;
    outcome.midiQueued = plugin.TakeMidiMessageFromEditor(msg);
    return outcome;
}

// Each text must print nothing, queue no MIDI, change no value and add no host notification.
// Gestures and page scripts are checked once, after the whole run, because any stray entry would
// still be there.
TEST(PageMessages, RejectedMessagesChangeNothing)
{
    const char* rejected[] = {
        "",
        "not json",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4,\"value\":0.7",   // cut short
        "[\"SPVFUI\", 4, 0.7]",                              // not an object
        "{}",                                                // no "msg"
        "{\"msg\":5}",                                       // "msg" not a text
        "{\"msg\":\"XYZ\",\"paramIdx\":4,\"value\":0.7}",    // unknown
        "{\"msg\":\"SSMFUI\",\"data\":\"x\"}",               // known, does nothing
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4}",               // no value
        "{\"msg\":\"SPVFUI\",\"value\":0.7}",                // no index
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4,\"value\":\"0.7\"}",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":\"4\",\"value\":0.7}",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4.5,\"value\":0.7}",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":16,\"value\":0.7}",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":-1,\"value\":0.7}",
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4294967300,\"value\":0.7}", // wraps to 4 as a 32-bit int
        "{\"msg\":\"SPVFUI\",\"paramIdx\":4,\"value\":null}",
        "/* c */ {\"msg\":\"SPVFUI\",\"paramIdx\":4,\"value\":0.7}", // comments are not JSON
        "{\"msg\":\"BPCFUI\",\"paramIdx\":16}",
        "{\"msg\":\"EPCFUI\"}",
        "{\"msg\":\"SAMFUI\",\"msgTag\":104,\"ctrlTag\":-1}",           // no data
        "{\"msg\":\"SAMFUI\",\"msgTag\":104,\"ctrlTag\":-1,\"data\":0}", // data not a text
        "{\"msg\":\"SAMFUI\",\"ctrlTag\":-1,\"data\":\"eyJhIjoxfQ==\"}",
        "{\"msg\":\"SAMFUI\",\"msgTag\":104,\"data\":\"eyJhIjoxfQ==\"}",
        "{\"msg\":\"SAMFUI\",\"msgTag\":\"104\",\"ctrlTag\":-1,\"data\":\"eyJhIjoxfQ==\"}",
        "{\"msg\":\"SMMFUI\",\"statusByte\":144,\"dataByte1\":60}",
        "{\"msg\":\"SMMFUI\",\"statusByte\":256,\"dataByte1\":60,\"dataByte2\":1}",
        "{\"msg\":\"SMMFUI\",\"statusByte\":144,\"dataByte1\":-1,\"dataByte2\":1}",
    };
    // The page is attached so that any script the plug-in sends while handling a rejected text is
    // recorded.
    TestInstance t;
    RecordingPage page;
    t.plugin->AttachPage(&page);
    const auto before = Values(*t.plugin);
    // The count is taken after construction, so notifications made while setting up the instance
    // do not count against the rejected texts.
    const size_t notified = t.host.Params().size();
    for (const char* json : rejected)
    {
        const Outcome outcome = Receive(*t.plugin, json);
        EXPECT_EQ(outcome.output, "") << json;
        EXPECT_FALSE(outcome.midiQueued) << json;
        EXPECT_EQ(Values(*t.plugin), before) << json;
        EXPECT_EQ(t.host.Params().size(), notified) << json;
    }
    // A null pointer cannot pass through Receive, which takes a std::string, so it is sent
    // directly.
    t.plugin->ReceivePageMessage(nullptr);
    EXPECT_THAT(t.host.Gestures(), IsEmpty());
    EXPECT_THAT(page.scripts, IsEmpty());
    t.plugin->DetachPage();
}

TEST(PageMessages, ParameterValuesFromThePageAreEditsTheHostHears)
{
    struct Case
    {
        std::string json;
        int paramIdx;
        double plain;
    };
    const Case cases[] = {
        {R"({"msg":"SPVFUI","paramIdx":4,"value":0.7})", kInputGain, 12.0},
        // Pretty-printed, fields in another order, as the web view may hand it over.
        {"{\n  \"value\": 1,\n  \"paramIdx\": 10,\n  \"msg\": \"SPVFUI\"\n}", kTapeType, 2.0},
        {R"({"msg":"SPVFUI","paramIdx":10,"value":0.3})", kTapeType, 1.0}, // to the nearest step
        {R"({"msg":"SPVFUI","paramIdx":8,"value":7})", kLowShelfGain, 15.0}, // clamped
        {R"({"msg":"SPVFUI","paramIdx":9,"value":1})", kTapeSpeed, 1.0},
    };
    for (const Case& c : cases)
    {
        TestInstance t;
        // With compensation off, an Input Gain edit does not also move Output Gain, so exactly one
        // notification is expected.
        t.Edit(kGainCompensation, 0.0);
        const size_t notified = t.host.Params().size();
        t.plugin->ReceivePageMessage(c.json.c_str());
        EXPECT_DOUBLE_EQ(t.plugin->GetParam(c.paramIdx)->Value(), c.plain) << c.json;
        const auto params = t.host.Params();
        // The host hears of the edit once, with the normalized value read back from the parameter,
        // that is, after rounding or clamping.
        ASSERT_EQ(params.size(), notified + 1) << c.json;
        EXPECT_EQ(params.back().first, c.paramIdx);
        EXPECT_DOUBLE_EQ(params.back().second, t.plugin->GetParam(c.paramIdx)->GetNormalized());
    }
}

// Begin and end gestures reach the host in the order they arrived. The MIDI message is queued at
// offset 0, and a second take finds the queue empty.
TEST(PageMessages, GesturesAndMidiFromThePage)
{
    TestInstance t;
    t.plugin->ReceivePageMessage(R"({"msg":"BPCFUI","paramIdx":7})");
    t.plugin->ReceivePageMessage(R"({"msg":"EPCFUI","paramIdx":7})");
    EXPECT_THAT(t.host.Gestures(), ElementsAre("begin 7", "end 7"));

    t.plugin->ReceivePageMessage(R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":127})");
    iplug::IMidiMsg msg;
    ASSERT_TRUE(t.plugin->TakeMidiMessageFromEditor(msg));
    EXPECT_EQ(msg.offset, 0);
    EXPECT_EQ(msg.status, 144);
    EXPECT_EQ(msg.data1, 60);
    EXPECT_EQ(msg.data2, 127);
    EXPECT_FALSE(t.plugin->TakeMidiMessageFromEditor(msg));
}

// For msgTag 104 the data field is base64-decoded and printed after "json: ", whatever the
// ctrlTag. The second case shows that trailing padding may be left out. Any other tag prints
// nothing.
TEST(PageMessages, JsonTextsForTheMessageHook)
{
    struct Case
    {
        std::string json;
        std::string output;
    };
    const Case cases[] = {
        {R"({"msg":"SAMFUI","msgTag":104,"ctrlTag":-1,"data":"eyJhIjoxfQ=="})", "json: {\"a\":1}"},
        {R"({"msg":"SAMFUI","msgTag":104,"ctrlTag":3,"data":"eyJhIjoxfQ"})", "json: {\"a\":1}"},
        // Not JSON: written out, then ignored; nothing escapes.
        {R"({"msg":"SAMFUI","msgTag":104,"ctrlTag":-1,"data":"eyJh"})", "json: {\"a"},
        {R"({"msg":"SAMFUI","msgTag":104,"ctrlTag":-1,"data":""})", "json: "},
        // Decoding stops at a character outside the alphabet, within the text.
        {R"({"msg":"SAMFUI","msgTag":104,"ctrlTag":-1,"data":"e30*AAAAAAAA"})", "json: {}"},
        {R"({"msg":"SAMFUI","msgTag":5,"ctrlTag":-1,"data":"eyJhIjoxfQ=="})", ""},
        {R"({"msg":"SAMFUI","msgTag":-1,"ctrlTag":-1,"data":"eyJhIjoxfQ=="})", ""},
    };
    // One instance serves every case, so each case also shows that the ones before it left the
    // parameters unchanged.
    TestInstance t;
    const auto before = Values(*t.plugin);
    for (const Case& c : cases)
    {
        EXPECT_EQ(Receive(*t.plugin, c.json).output, c.output) << c.json;
        EXPECT_EQ(Values(*t.plugin), before) << c.json;
    }
}

// Size 2 prints only the first two bytes of a four-byte buffer, and size 0 prints just the prefix.
// Tag 5 prints nothing yet still returns true. No newline is written, so the outputs run together.
TEST(PageMessages, TheMessageHookReadsNoFurtherThanItsSize)
{
    TestInstance t;
    const char data[] = {'{', '}', 'x', 'y'}; // no zero byte
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(t.plugin->HandleArbitraryMessage(104, -1, 2, data));
    EXPECT_TRUE(t.plugin->HandleArbitraryMessage(104, -1, 0, data));
    EXPECT_TRUE(t.plugin->HandleArbitraryMessage(5, -1, 4, data));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "json: {}json: ");
}

} // namespace
