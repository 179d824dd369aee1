/*
 * Checks the editor from the host's side: the stored page is decoded and compared, the editor is
 * opened in a recording web view, and the script texts the page receives are checked in order,
 * with descriptions first, then values, then editor information. Parameter, meter and MIDI traffic
 * is formatted as normalised texts, also under a comma-decimal locale, and queued traffic is sent
 * on the idle tick. PayloadOf turns a description or information call back into its size argument
 * and decoded JSON, so tests compare plain text rather than base64. Pages attached or editors
 * opened in a test are detached or closed before it ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "editor/EditorPage.h"
#include "platform/iplug/Base64.h"
#include "platform/iplug/ScriptText.h"
#include "platform/webview/RecordingWebView.h"
#include "plugin/PluginIdentity.h"
#include "plugin/VellumbraEditor.h"
#include "tests/TestFolder.h"
#include "tests/plugin/PluginTestHost.h"

namespace {

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::SizeIs;

// The payload of a SCMFD or SAMFD text: its size argument and decoded data.
struct Payload
{
    // The last number before the quoted text; stays 0, with empty data, when the script does not
    // match.
    int size = 0;
    std::string data;
};

Payload PayloadOf(const std::string& script)
{
    // A full match is needed, with at least one number ahead of the size, so "SCMFD(7, -1, 233,
    // "...")" yields size 233; any character outside the base64 alphabet in the text makes the
    // match fail.
    static const std::regex call(R"re(^S[CA]MFD\((?:-?\d+, )+(\d+), "([A-Za-z0-9+/=]*)"\)$)re");
    std::smatch match;
    if (!std::regex_match(script, match, call))
        return {};
    const std::string base64 = match[2];
    // Base64 never decodes to more bytes than it has characters, so this buffer is large enough;
    // it is then cut to the count the decoder returns.
    std::string data(base64.size(), '\0');
    data.resize(iplug::Base64Decode(base64.c_str(), reinterpret_cast<uint8_t*>(data.data()), data.size()));
    return {std::stoi(match[1]), data};
}

std::string ExpectedEditorInfo()
{
    // Keys appear in sorted order without spaces; the build date comes from BuildDateText, so the
    // expectation holds for any build.
    return std::string(R"({"buildDate":")") + BuildDateText() +
           R"(","copyright":"Copyright 2023 Zelvar","height":600,"manufacturer":"Zelvar","name":"Vellumbra",)"
           R"("version":"1.0.1","width":800})";
}

// Opens the editor in a recording web view and finishes loading the page.
webview::RecordingWebView& OpenAndLoad(Vellumbra& plugin, webview::RecordingWebViewFactory& window)
{
    EXPECT_TRUE(plugin.OpenEditor(window));
    webview::RecordingWebView& view = window.Last();
    // Callers inspect the view only after loading has finished.
    view.FinishLoading();
    return view;
}

TEST(EditorPage, DecoderStopsAtTheFirstCharacterOutsideTheAlphabetOrAtTheSize)
{
    struct Case
    {
        const char* base64;
        size_t pageSize;
        // The page buffer holds pageSize bytes plus a terminator at index pageSize, which the loop
        // checks separately.
        std::string expected; // the page bytes, zeros to the size included
    };
    const Case cases[] = {
        {"TWFuTWFu", 6, "ManMan"},
        {"TWFu\nTWFu", 6, std::string("Man\0\0\0", 6)}, // a line break ends the page
        {"TWFuTWE=", 5, "ManMa"},                       // "=" endings decode to the page's own length
        {"TWFuTQ==", 4, "ManM"},
        {"TWFuTWFu", 4, "ManM"},                        // the size bounds the decoding
        {"TWFu", 6, std::string("Man\0\0\0", 6)},       // a shorter text leaves zeros
        {"", 2, std::string("\0\0", 2)},
    };
    for (const Case& c : cases)
    {
        const auto page = DecodeEditorPage(c.base64, c.pageSize);
        EXPECT_EQ(std::string(page.get(), c.pageSize), c.expected) << c.base64;
        EXPECT_EQ(page[c.pageSize], '\0') << c.base64;
    }
}

TEST(EditorPage, TheStoredPageDecodesToOneWholeDocument)
{
    const auto page = DecodeEditorPage(EditorPageBase64, kEditorPageSize);
    const std::string text(page.get(), kEditorPageSize);
    EXPECT_EQ(std::strlen(EditorPageBase64) % 4, 0u);
    // Four characters per started group of three bytes, so 5 bytes need 8 characters; the stored
    // text carries no line breaks.
    EXPECT_EQ(std::strlen(EditorPageBase64), (kEditorPageSize + 2) / 3 * 4);
    // strlen equal to the size shows there is no zero byte inside the page and that the terminator
    // follows directly.
    EXPECT_EQ(std::strlen(page.get()), kEditorPageSize); // no zero byte inside, one behind
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(text.ends_with("</html>\n"));
    // The encoding of the decoded page is the stored text again.
    EXPECT_EQ(iplug::Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size()), EditorPageBase64);
}

TEST(EditorStartUp, DescriptionsThenValuesThenInformationEveryTimeTheEditorOpens)
{
    TestInstance t;
    webview::RecordingWebViewFactory window;
    for (int opening = 0; opening < 2; ++opening)
    {
        webview::RecordingWebView& view = OpenAndLoad(*t.plugin, window);
        ASSERT_THAT(view.loadedPages, SizeIs(1));
        EXPECT_EQ(view.loadedPages[0], DecodeEditorPage(EditorPageBase64, kEditorPageSize).get());
        EXPECT_THAT(view.documentStartScripts,
                    ElementsAre("function IPlugSendMsg(m) { webkit.messageHandlers.callback.postMessage(m); }",
                                "document.addEventListener('contextmenu', event => event.preventDefault());"));

        const std::vector<std::string>& scripts = view.scripts;
        // Sixteen descriptions, sixteen values and one information call; 774 relies on the same
        // total of 33.
        ASSERT_THAT(scripts, SizeIs(16 + 16 + 1));
        for (int i = 0; i < 16; ++i)
        {
            // Descriptions arrive in index order, each with -1 as its second argument.
            EXPECT_TRUE(scripts[i].starts_with("SCMFD(" + std::to_string(i) + ", -1, ")) << scripts[i];
            const std::string value = iplug::FormatScriptCall("SPVFD", i, t.plugin->GetParam(i)->GetNormalized());
            EXPECT_EQ(scripts[16 + i], value);
        }
        EXPECT_TRUE(scripts[32].starts_with("SAMFD(-2, ")) << scripts[32];
        EXPECT_EQ(PayloadOf(scripts[32]).data, ExpectedEditorInfo());

        t.plugin->CloseEditor();
        EXPECT_FALSE(window.IsLive(view));
        // With the editor closed, the old view's script count stays at 33.
        t.plugin->SendParamValueToEditor(0, 1.0, true); // no page: dropped
        EXPECT_THAT(view.scripts, SizeIs(33));
    }
    // Each opening builds a new view.
    EXPECT_EQ(window.Made(), 2u);
}

TEST(EditorStartUp, ParameterDescriptionsAsThePageReadsThem)
{
    TestInstance t;
    webview::RecordingWebViewFactory window;
    const auto& scripts = OpenAndLoad(*t.plugin, window).scripts;
    struct Case
    {
        int paramIdx;
        std::string text;
        int size;
    };
    const Case cases[] = {
        {0,
         R"({"id":0, "name":"Mixer Enabled", "type":"bool", "min":0.000000, "max":1.000000, "default":1.000000, )"
         R"("step":1.000000, "rate":"control","displayType":0,"label":""})",
         217},
        {7,
         R"({"id":7, "name":"Peak Frequency", "type":"float", "min":250.000000, "max":5000.000000, )"
         R"("default":1000.000000, "step":1.000000, "rate":"control","displayType":1,"label":"Hz"})",
         233},
        {11,
         R"({"id":11, "name":"Output Gain", "type":"float", "min":-30.000000, "max":30.000000, )"
         R"("default":0.000000, "step":0.100000, "rate":"control","displayType":0,"label":"dB"})",
         0},
        {10,
         R"({"id":10, "name":"Tape Type", "type":"enum", "min":0.000000, "max":2.000000, "default":0.000000, )"
         R"("step":1.000000, "rate":"control","displayType":0,"label":""})",
         0},
    };
    // Fixed lengths make the size rule concrete: (161 + 2) / 3 * 4 + 1 = 217 and (173 + 2) / 3 * 4
    // + 1 = 233.
    EXPECT_EQ(cases[0].text.size(), 161u);
    EXPECT_EQ(cases[1].text.size(), 173u);
    for (const Case& c : cases)
    {
        const Payload payload = PayloadOf(scripts[static_cast<size_t>(c.paramIdx)]);
        EXPECT_EQ(payload.data, c.text);
        // The size is the base64 length plus one.
        EXPECT_EQ(payload.size, static_cast<int>((c.text.size() + 2) / 3 * 4 + 1));
        // A size of 0 in a case means only the general rule above is checked.
        if (c.size != 0)
        {
            EXPECT_EQ(payload.size, c.size);
        }
    }
    t.plugin->CloseEditor();
}

TEST(EditorValues, PlainAndNormalisedValuesReachThePageAsNormalisedTexts)
{
    TestInstance t;
    RecordingPage page;
    t.plugin->AttachPage(&page);
    const iplug::MainThreadEntry entry(*t.plugin);
    // The expected texts: 3 dB over -30..30 gives 33 / 60 = 0.55; 1000 Hz on the logarithmic
    // 250..5000 range gives ln 4 / ln 20; 2.4 steps to 2, the top of 0..2, giving 1.0; 99 dB
    // clamps to the maximum, giving 1.0. A value already normalised (834) passes through
    // unchanged.
    t.plugin->SendParamValueToEditor(kOutputGain, 3.0, false);
    t.plugin->SendParamValueToEditor(kPeakFrequency, 1000.0, false);
    t.plugin->SendParamValueToEditor(kTapeType, 2.4, false); // stepped, then normalised
    t.plugin->SendParamValueToEditor(kInputGain, 99.0, false); // clamped to the range
    t.plugin->SendParamValueToEditor(kTapeSpeed, 1.0, true);
    char peak[32];
    std::snprintf(peak, sizeof peak, "SPVFD(7, %f)", std::log(4.0) / std::log(20.0));
    EXPECT_THAT(page.scripts, ElementsAre("SPVFD(11, 0.550000)", peak, "SPVFD(10, 1.000000)",
                                          "SPVFD(4, 1.000000)", "SPVFD(9, 1.000000)"));
    t.plugin->DetachPage();
}

TEST(EditorValues, TextsAreTheSameInACommaDecimalLocale)
{
    const std::string folder = FreshTestFolder("locale").string();
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1 || true";
    // "|| true" makes the command always succeed, so a missing localedef shows up only as
    // setlocale failing below, which skips the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        unsetenv("LOCPATH");
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no comma-decimal locale could be made";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale really writes commas

    TestInstance t;
    RecordingPage page;
    t.plugin->AttachPage(&page);
    const iplug::MainThreadEntry entry(*t.plugin);
    t.plugin->SendParamValueToEditor(kInputGain, 0.5, true);
    t.plugin->SendControlValueToEditor(3, -3.5);
    // 0.55 normalised maps back to -30 + 0.55 * 60 = 3 dB; the value sent by the page produces no
    // script in return, so only two texts are expected.
    t.plugin->ReceivePageMessage(R"({"msg":"SPVFUI","paramIdx":11,"value":0.55})");
    // The C locale is restored before the expectations, so later tests and the failure output do
    // not run in the comma locale.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);

    EXPECT_THAT(page.scripts, ElementsAre("SPVFD(4, 0.500000)", "SCVFD(3, -3.500000)"));
    EXPECT_DOUBLE_EQ(t.plugin->GetParam(kOutputGain)->Value(), 3.0);
    t.plugin->DetachPage();
}

TEST(EditorMeters, EveryTickSendsTheFourLevelsWithTheFloor)
{
    TestInstance t;
    // With both hiss sources off and silent input, every meter sits at the -120 dB floor.
    t.Edit(kMixerHiss, 0.0);
    t.Edit(kTapeHiss, 0.0);
    t.Process(Silence(512));
    RecordingPage page;
    t.plugin->AttachPage(&page);
    t.plugin->GetIdleTimer().onTimer();
    EXPECT_THAT(page.scripts, ElementsAre("SCVFD(0, -120.000000)", "SCVFD(1, -120.000000)",
                                          "SCVFD(2, -120.000000)", "SCVFD(3, -120.000000)"));
    EXPECT_EQ(iplug::FormatScriptCall("SCVFD", 3, -3.5), "SCVFD(3, -3.500000)");

    page.scripts.clear();
    t.Process(TestSignal(4800));
    t.plugin->GetIdleTimer().onTimer();
    ASSERT_THAT(page.scripts, SizeIs(4));
    for (int tag = 0; tag < 4; ++tag)
    {
        // Levels below the floor are sent as -120, as in the silent case above.
        const double level = std::max(-120.0, t.plugin->GetMeterLevelDb(static_cast<MeterCtrlTag>(tag)));
        EXPECT_GT(level, -120.0);
        EXPECT_EQ(page.scripts[static_cast<size_t>(tag)], iplug::FormatScriptCall("SCVFD", tag, level));
    }
    t.plugin->DetachPage();
}

TEST(EditorQueue, QueuedTrafficReachesThePageBeforeTheIdleTick)
{
    TestInstance t;
    RecordingPage page;
    t.plugin->AttachPage(&page);
    t.plugin->QueueParamValueForEditor(kPeakGain);
    // Indices run from 0 to 15, so 16 is dropped.
    t.plugin->QueueParamValueForEditor(16); // no such parameter
    t.plugin->QueueMidiMessageForEditor({0, 0x90, 60, 100});
    EXPECT_TRUE(page.scripts.empty());
    t.plugin->GetIdleTimer().onTimer();
    // One parameter value, one MIDI message and the four meter levels; queued items go out ahead
    // of the meters.
    ASSERT_THAT(page.scripts, SizeIs(6));
    EXPECT_EQ(page.scripts[0], "SPVFD(6, 0.500000)");
    // Status 0x90 is sent in decimal as 144.
    EXPECT_EQ(page.scripts[1], "SMMFD(144, 60, 100)");
    EXPECT_TRUE(page.scripts[2].starts_with("SCVFD(0, "));
    t.plugin->DetachPage();
}

TEST(EditorScripts, TextsFromTheLengthLimitOnHaveNoEffect)
{
    TestInstance t;
    RecordingPage page;
    t.plugin->AttachPage(&page);
    t.plugin->EvaluateJavaScript(std::string(iplug::WebViewEditorDelegate::kMaxScriptTextLength - 1, ' '));
    t.plugin->EvaluateJavaScript(std::string(iplug::WebViewEditorDelegate::kMaxScriptTextLength, ' '));
    ASSERT_THAT(page.scripts, SizeIs(1));
    // A length one below the limit gets through, which puts the limit at 1048576 characters.
    EXPECT_EQ(page.scripts[0].size(), 1048575u);
    t.plugin->DetachPage();
}

TEST(EditorInfo, CompactSortedAndFixedAtTheDefaultSize)
{
    EXPECT_EQ(EditorInfoJson(), ExpectedEditorInfo());
    TestInstance t;
    // Resizing leaves the information at the default 800 by 600.
    t.plugin->ResizeEditor(1000, 750);
    EXPECT_EQ(EditorInfoJson(), ExpectedEditorInfo());
}

TEST(EditorScale, DisplayScaleFromTheWindowsDpi)
{
    struct Case
    {
        unsigned dpi;
        float scale;
    };
    // Each scale is dpi / 96, for example 120 / 96 = 1.25; a dpi of 0 gives 1.0.
    const Case cases[] = {{96, 1.0f}, {120, 1.25f}, {144, 1.5f}, {192, 2.0f}, {0, 1.0f}};
    TestInstance t;
    for (const Case& c : cases)
        EXPECT_EQ(t.plugin->GetWindowScale(c.dpi), c.scale) << c.dpi;
}

} // namespace
