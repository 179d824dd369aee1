// Opens the real editor of the built module in a WebKitGTK window (under
// Xvfb in CI) with a page that records what reaches it: the start-up
// sequence must arrive in order, the page's messages must come back to the
// plug-in, and a screenshot of the window is kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

#include "host/hosting/HostedEditor.h"
#include "host/hosting/HostedPlugin.h"
#include "host/forms/PluginModule.h"
#include "host/hosting/RunLoop.h"
#include "platform/webview/gtk/GtkWebView.h"

namespace {

using Json = nlohmann::json;

// Placed at document start after the framework's own scripts: once the
// page's scripts have defined the receivers, each is wrapped so that every
// script call the plug-in makes is posted back as a "recorded" message before
// the page handles it, and each value is answered as an echoing page would.
constexpr const char* kRecordingScript = R"js(
document.addEventListener("DOMContentLoaded", () => {
  const record = (name, before) => {
    const handle = window[name];
    window[name] = (...args) => {
      before(...args);
      if (handle) handle(...args);
    };
  };
  record("SCMFD", (ctrlTag, msgTag, size, msg) =>
    IPlugSendMsg({msg: "recorded", call: "SCMFD", args: [ctrlTag, msgTag, size, JSON.parse(atob(msg))]}));
  record("SPVFD", (paramIdx, value) => {
    IPlugSendMsg({msg: "recorded", call: "SPVFD", args: [paramIdx, value]});
    IPlugSendMsg({msg: "SPVFUI", paramIdx: paramIdx, value: value});
  });
  record("SCVFD", (ctrlTag, value) => IPlugSendMsg({msg: "recorded", call: "SCVFD", args: [ctrlTag, value]}));
  record("SAMFD", (msgTag, size, msg) => {
    IPlugSendMsg({msg: "recorded", call: "SAMFD", args: [msgTag, size, JSON.parse(atob(msg))]});
    IPlugSendMsg({msg: "SPVFUI", paramIdx: 10, value: 1});
  });
});
)js";

// GTK's web views, with the recording script and a record of every message
// the page posts before the plug-in gets it.
class RecordingParent final : public webview::WebViewFactory, private webview::WebViewListener
{
public:
    explicit RecordingParent(GtkWidget* window) : gtkParent(window) {}

    unsigned WindowDpi() override { return gtkParent.WindowDpi(); }
    webview::WebView* CreateWebView(webview::WebViewListener& owner, int width, int height, float scale) override
    {
        listener = &owner;
        webview::WebView* view = gtkParent.CreateWebView(*this, width, height, scale);
        view->AddScriptAtDocumentStart(kRecordingScript);
        return view;
    }
    void DestroyWebView(webview::WebView* view) override { gtkParent.DestroyWebView(view); }

    std::vector<Json> recorded;
    int valuesSentBack = 0;
    bool loaded = false;

private:
    void OnPageMessage(const char* json) override
    {
        const Json message = Json::parse(json);
        if (message["msg"] == "recorded")
            recorded.push_back(message);
        else if (message["msg"] == "SPVFUI")
            ++valuesSentBack;
        listener->OnPageMessage(json);
    }
    void OnPageLoaded() override
    {
        loaded = true;
        listener->OnPageLoaded();
    }
    void OnWebViewClosed() override { listener->OnWebViewClosed(); }

    webview::GtkWebViewFactory gtkParent;
    webview::WebViewListener* listener = nullptr;
};

// Runs GTK's loop, which serves the host's run loop as the edit command's
// window does, until done holds or the time is up.
bool RunUntil(RunLoop& loop, const std::function<bool()>& done, std::chrono::seconds longest = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + longest;
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        loop.FireDueTimers();
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(1000);
    }
    return done();
}

size_t Count(const std::vector<Json>& calls, const char* name)
{
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [name](const Json& c) { return c["call"] == name; }));
}

void SaveSnapshot(RunLoop& loop, GtkWidget* window, const std::string& path)
{
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(window));
    ASSERT_TRUE(WEBKIT_IS_WEB_VIEW(view));
    cairo_surface_t* surface = nullptr;
    bool finished = false;
    struct Result
    {
        cairo_surface_t** surface;
        bool* finished;
    } result{&surface, &finished};
    webkit_web_view_get_snapshot(
        WEBKIT_WEB_VIEW(view), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* asyncResult, gpointer data) {
            auto* r = static_cast<Result*>(data);
            *r->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), asyncResult, nullptr);
            *r->finished = true;
        },
        &result);
    ASSERT_TRUE(RunUntil(loop, [&] { return finished; }));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// One opening of the editor through the module of one form.
void OpenThrough(const char* modulePath, const char* screenshotPath)
{
    SCOPED_TRACE(modulePath);
    PluginModule module(modulePath);
    RunLoop loop;
    HostedPlugin plugin(module.Factory(), &loop);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    {
        RecordingParent parent(window);
        HostedEditor editor(plugin.Controller());
        editor.Open(parent);
        gtk_widget_show_all(window);

        // The start-up sequence, the values sent back, and the meters of a
        // few idle ticks.
        ASSERT_TRUE(RunUntil(loop, [&] {
            return parent.recorded.size() - Count(parent.recorded, "SCVFD") >= 33 && parent.valuesSentBack >= 17 &&
                   Count(parent.recorded, "SCVFD") >= 12;
        })) << parent.recorded.size() << " calls recorded, " << parent.valuesSentBack << " values sent back";
        ASSERT_TRUE(parent.loaded);
        std::vector<Json> calls;
        for (const Json& call : parent.recorded)
        {
            if (call["call"] != "SCVFD")
                calls.push_back(call);
        }
        ASSERT_GE(calls.size(), 33u);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(calls[i]["call"], "SCMFD");
            EXPECT_EQ(calls[i]["args"][0], i);
            EXPECT_EQ(calls[i]["args"][1], -1);
            EXPECT_EQ(calls[i]["args"][3]["id"], i);
            EXPECT_EQ(calls[16 + i]["call"], "SPVFD");
            EXPECT_EQ(calls[16 + i]["args"][0], i);
        }
        EXPECT_EQ(calls[0]["args"][3]["name"], "Mixer Enabled");
        EXPECT_EQ(calls[7]["args"][3]["label"], "Hz");
        EXPECT_EQ(calls[32]["call"], "SAMFD");
        EXPECT_EQ(calls[32]["args"][0], -2);
        EXPECT_EQ(calls[32]["args"][2]["name"], "Vellumbra");
        EXPECT_EQ(calls[32]["args"][2]["width"], 800);
        // The page's own edit reached the plug-in and the host's controller.
        EXPECT_EQ(plugin.CurrentNormalized(10), 1.0);

        for (const Json& call : parent.recorded)
        {
            if (call["call"] == "SCVFD")
            {
                EXPECT_GE(call["args"][0], 0);
                EXPECT_LE(call["args"][0], 3);
                EXPECT_GE(call["args"][1], -120.0);
            }
        }
        if (screenshotPath != nullptr)
            SaveSnapshot(loop, window, screenshotPath);
        editor.Close();
    }
    gtk_widget_destroy(window);
}

TEST(GtkEditor, StartUpSequenceReachesThePageAndItsMessagesComeBack)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
    OpenThrough(VELLUMBRA_MODULE_PATH, VELLUMBRA_SCREENSHOT_PATH);
    OpenThrough(VELLUMBRA_VST2_MODULE_PATH, nullptr);
    OpenThrough(VELLUMBRA_AAX_MODULE_PATH, nullptr);
}

} // namespace

namespace {

// A window its host may resize, as the edit command makes it: the editor's
// size limits are the window's, and the web view holds it to no other size.
TEST(GtkEditor, AHostSizedWindowMovesWithinTheEditorsLimits)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
    PluginModule module(VELLUMBRA_MODULE_PATH);
    RunLoop loop;
    HostedPlugin plugin(module.Factory(), &loop);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    {
        webview::GtkWebViewFactory parent(window);
        HostedEditor editor(plugin.Controller());
        GdkGeometry limits{};
        editor.SizeLimits(limits.min_width, limits.min_height, limits.max_width, limits.max_height);
        gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits,
                                      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
        editor.Open(parent);
        gtk_widget_show_all(window);
        const struct
        {
            int width, height;   // asked for
            int expectedWidth, expectedHeight;
        } cases[] = {
            {400, 300, 400, 300}, {1600, 300, 1600, 300}, {200, 100, 400, 300},
            {1600, 1200, 1600, 1200}, {3000, 2000, 1600, 1200}, {640, 480, 640, 480},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
            gtk_window_resize(GTK_WINDOW(window), c.width, c.height);
            int width = 0;
            int height = 0;
            RunUntil(
                loop,
                [&] {
                    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
                    return width == c.expectedWidth && height == c.expectedHeight;
                },
                std::chrono::seconds(5));
            EXPECT_EQ(width, c.expectedWidth);
            EXPECT_EQ(height, c.expectedHeight);
        }
        editor.Close();
    }
    gtk_widget_destroy(window);
}

} // namespace
