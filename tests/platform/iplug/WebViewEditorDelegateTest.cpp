/*
 * Tests the web-view editor of an iplug::Plugin against a recording factory. Opening makes one
 * view at the editor size, and the init function loads a page. Finishing the load sends each
 * parameter's control message, then the messages from SendEditorInfo. Closing destroys the view
 * and runs EditorClosed once. A factory that returns no view leaves the editor closed and runs no
 * hook. The last test fixes the script text of each SendXToEditor call once the page has loaded.
 */
#include "platform/iplug/Plugin.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/webview/RecordingWebView.h"

namespace {

using ::testing::ElementsAre;

// With a window scale of 1.0, the 640 x 480 editor size becomes the bounds that the first test
// expects on the view.
constexpr iplug::Config kTestConfig{
    .nParams = 2,
    .channelIO = "1-1",
    .pluginName = "Test",
    .editorWidth = 640,
    .editorHeight = 480,
    .minWidth = 320,
    .maxWidth = 1280,
    .minHeight = 240,
    .maxHeight = 960,
};

// Records the editor hooks in the order the framework calls them.
class EditorPlugin : public iplug::Plugin
{
public:
    EditorPlugin() : Plugin(iplug::InstanceInfo(), kTestConfig)
    {
        GetParam(0)->InitBool("On", true);
        GetParam(1)->InitGain("Gain", 0, -30, 30, 0.1);
        // This runs during OpenEditor, and the page text loaded here is the one entry loadedPages
        // must hold.
        SetEditorInitFunction([this] {
            hooks.push_back("init");
            LoadPageFromText("<!DOCTYPE html><html></html>");
        });
    }
    void ProcessBlock(double**, double**, int) override {}
    void ResetDsp() override {}
    void SendEditorInfo() override
    {
        hooks.push_back("info");
        // The first test expects this script, SCVFD(7, 0.250000), right after the two parameter
        // messages.
        SendControlValueToEditor(7, 0.25);
    }
    void EditorClosed() override { hooks.push_back("closed"); }

    std::vector<std::string> hooks;
};

// A parent window that cannot make a web view.
class BrokenParent : public webview::WebViewFactory
{
public:
    unsigned WindowDpi() override { return 96; }
    // OpenEditor must report this null result as a failure and leave the editor closed.
    webview::WebView* CreateWebView(webview::WebViewListener&, int, int, float) override { return nullptr; }
    void DestroyWebView(webview::WebView*) override {}
};

TEST(WebViewEditor, OpensLoadsStartsUpAndClosesInOrder)
{
    EditorPlugin plugin;
    webview::RecordingWebViewFactory window;
    ASSERT_TRUE(plugin.OpenEditor(window));
    // A second open while one is open fails and makes no second view.
    EXPECT_FALSE(plugin.OpenEditor(window)); // one editor at a time
    webview::RecordingWebView& view = window.Last();
    EXPECT_THAT(view.bounds, ElementsAre(webview::RecordingWebView::Bounds{0, 0, 640, 480, 1.0f}));
    EXPECT_THAT(view.loadedPages, ElementsAre("<!DOCTYPE html><html></html>"));

    // This is sent before FinishLoading, so nothing from it appears among the three scripts that
    // follow the load.
    plugin.SendControlValueToEditor(1, 1.0); // still loading: dropped
    view.FinishLoading();
    ASSERT_EQ(view.scripts.size(), 3u);
    EXPECT_TRUE(view.scripts[0].starts_with("SCMFD(0, -1, "));
    EXPECT_TRUE(view.scripts[1].starts_with("SCMFD(1, -1, "));
    EXPECT_EQ(view.scripts[2], "SCVFD(7, 0.250000)");

    plugin.CloseEditor();
    // A second close must not run EditorClosed again, so "closed" appears once in hooks.
    plugin.CloseEditor();
    EXPECT_FALSE(window.IsLive(view));
    EXPECT_THAT(plugin.hooks, ElementsAre("init", "info", "closed"));
}

TEST(WebViewEditor, AParentWithoutWebViewsLeavesTheEditorClosed)
{
    EditorPlugin plugin;
    BrokenParent parent;
    EXPECT_FALSE(plugin.OpenEditor(parent));
    EXPECT_FALSE(plugin.IsEditorOpen());
    plugin.CloseEditor();
    EXPECT_TRUE(plugin.hooks.empty());
}

TEST(WebViewEditor, ScriptTextsOfTheOtherCalls)
{
    EditorPlugin plugin;
    webview::RecordingWebViewFactory window;
    plugin.OpenEditor(window);
    window.Last().FinishLoading();
    window.Last().scripts.clear();
    // The count in each script is the encoded text's length plus one: 12 + 1 = 13 here, 4 + 1 = 5
    // for "hi", and 0 + 1 = 1 for a null payload.
    const char info[] = "{\"a\":1}";
    plugin.SendArbitraryMessageToEditor(-2, 7, info);
    plugin.SendControlMessageToEditor(3, 5, 2, "hi");
    // The status byte 0x80 is written in decimal as 128, followed by its two data bytes.
    plugin.SendMidiMessageToEditor({0, 0x80, 64, 0});
    plugin.SendArbitraryMessageToEditor(9, 0, nullptr);
    EXPECT_THAT(window.Last().scripts, ElementsAre("SAMFD(-2, 13, \"eyJhIjoxfQ==\")", "SCMFD(3, 5, 5, \"aGk=\")",
                                                   "SMMFD(128, 64, 0)", "SAMFD(9, 1, \"\")"));
    plugin.CloseEditor();
}

} // namespace
