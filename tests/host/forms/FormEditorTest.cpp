#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/hosting/AudioThread.h"
#include "host/hosting/HostedEditor.h"
#include "host/hosting/HostedPlugin.h"
#include "host/forms/PluginModule.h"
#include "host/allocations/AllocationCounter.h"
#include "platform/webview/RecordingWebView.h"

// The editor and the idle timer as a host of each form sees them: the same
// page, the same start-up sequence and the same timer through every module.
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using Edit = HostComponentHandler::Edit;

constexpr vst3::ParamID kTapeHiss = 3;
constexpr vst3::ParamID kInputGain = 4;
constexpr vst3::ParamID kTapeType = 10;
constexpr vst3::ParamID kOutputGain = 11;
constexpr vst3::ParamID kOversampling = 12;
constexpr vst3::ParamID kLink = 15;
constexpr auto kTickInterval = 50ms;

const char* const kModules[] = {VELLUMBRA_MODULE_PATH, VELLUMBRA_VST2_MODULE_PATH, VELLUMBRA_AAX_MODULE_PATH};

// The recording view's scripts as the main thread runs them; a script run on
// any other thread is only counted (recording it there would race the main
// thread's ticks).
class ThreadWatchingFactory final : public webview::WebViewFactory
{
public:
    unsigned WindowDpi() override { return recording.WindowDpi(); }
    webview::WebView* CreateWebView(webview::WebViewListener& listener, int width, int height, float scale) override
    {
        recording.CreateWebView(listener, width, height, scale);
        return &watcher;
    }
    void DestroyWebView(webview::WebView*) override { recording.DestroyWebView(&recording.Last()); }

    webview::RecordingWebView& View() { return recording.Last(); }
    bool IsLive() { return recording.Made() > 0 && recording.IsLive(recording.Last()); }
    std::atomic<int> offMainThread{0};

private:
    class Watcher final : public webview::WebView
    {
    public:
        explicit Watcher(ThreadWatchingFactory& owner) : owner(owner) {}
        void AddScriptAtDocumentStart(const char* script) override { owner.View().AddScriptAtDocumentStart(script); }
        void LoadPageFromText(const char* html) override { owner.View().LoadPageFromText(html); }
        void EvaluateJavaScript(const char* script) override
        {
            if (std::this_thread::get_id() != owner.mainThread)
                owner.offMainThread.fetch_add(1);
            else
                owner.View().EvaluateJavaScript(script);
        }
        void SetBounds(int x, int y, int width, int height, float scale) override
        {
            owner.View().SetBounds(x, y, width, height, scale);
        }

    private:
        ThreadWatchingFactory& owner;
    };

    const std::thread::id mainThread = std::this_thread::get_id();
    webview::RecordingWebViewFactory recording;
    Watcher watcher{*this};
};

struct RecordedEdit
{
    Edit edit;
    vst3::ParamID id;
    double value;
};

// One instance of a module, processing on the host's audio thread, its
// edits recorded on the main thread and only counted on any other.
struct Instance
{
    Instance(PluginModule& module, RunLoop& loop) : plugin((std::srand(1), module.Factory()), &loop)
    {
        plugin.WatchEdits([this](Edit edit, vst3::ParamID id, double value) {
            if (std::this_thread::get_id() != mainThread)
                offMainThread.fetch_add(1);
            else
                edits.push_back({edit, id, value});
        });
        plugin.StartProcessing(48000.0, 2, 256);
    }
    // A host change, delivered with a block on the audio thread.
    void Set(RunLoop& loop, vst3::ParamID id, double normalized)
    {
        plugin.SetParameter(id, normalized);
        RunOnAudioThread(loop, [this] { plugin.DeliverPendingChanges(); });
    }
    int Performed(vst3::ParamID id) const
    {
        int count = 0;
        for (const RecordedEdit& e : edits)
            count += e.edit == Edit::kPerform && e.id == id;
        return count;
    }

    // The last value the host heard for id; NaN when it heard none.
    double LastPerformed(vst3::ParamID id) const
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        for (const RecordedEdit& e : edits)
            if (e.edit == Edit::kPerform && e.id == id)
                value = e.value;
        return value;
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    HostedPlugin plugin;
    std::vector<RecordedEdit> edits;
    std::atomic<int> offMainThread{0};
};

void Serve(RunLoop& loop, std::chrono::milliseconds time)
{
    const auto end = RunLoop::Clock::now() + time;
    loop.RunUntil([&] { return RunLoop::Clock::now() >= end; });
}

int Count(const std::vector<std::string>& scripts, const std::string& start)
{
    int count = 0;
    for (const std::string& s : scripts)
        count += s.rfind(start, 0) == 0;
    return count;
}

class FormEditor : public ::testing::TestWithParam<const char*>
{
protected:
    // The instance's editor, open in `parent` with its page loaded.
    static std::unique_ptr<HostedEditor> OpenEditor(Instance& instance, ThreadWatchingFactory& parent)
    {
        auto editor = std::make_unique<HostedEditor>(instance.plugin.Controller());
        editor->Open(parent);
        parent.View().FinishLoading();
        return editor;
    }

    PluginModule module{GetParam()};
    RunLoop loop;
};

std::string FormName(const ::testing::TestParamInfo<const char*>& info)
{
    const char* const names[] = {"VST3", "VST2", "AAX"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(EveryForm, FormEditor, ::testing::ValuesIn(kModules), FormName);

// The scripts every form sends from opening until the page has its values.
std::vector<std::string> StartUpScripts(const char* modulePath)
{
    PluginModule module(modulePath);
    RunLoop loop;
    Instance instance(module, loop);
    ThreadWatchingFactory parent;
    HostedEditor editor(instance.plugin.Controller());
    editor.Open(parent);
    EXPECT_EQ(parent.View().loadedPages.size(), 1u);
    parent.View().FinishLoading();
    return parent.View().scripts;
}

TEST(FormEditors, EveryFormOpensTheSamePageWithTheSameStartUpSequence)
{
    const std::vector<std::string> vst3 = StartUpScripts(VELLUMBRA_MODULE_PATH);
    // Sixteen descriptions, sixteen values, then the about box's information.
    ASSERT_EQ(vst3.size(), 33u);
    EXPECT_EQ(Count(vst3, "SCMFD("), 16);
    EXPECT_EQ(Count(vst3, "SPVFD("), 16);
    EXPECT_THAT(vst3.back(), HasSubstr("SAMFD(-2,"));
    EXPECT_EQ(StartUpScripts(VELLUMBRA_VST2_MODULE_PATH), vst3);
    EXPECT_EQ(StartUpScripts(VELLUMBRA_AAX_MODULE_PATH), vst3);
}

// A host may size a VST3 editor's window within the plug-in's limits; the
// other formats leave the editor its own size.
TEST_P(FormEditor, TheWindowTakesTheSizesTheEditorTakes)
{
    Instance instance(module, loop);
    HostedEditor editor(instance.plugin.Controller());
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    editor.SizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    if (std::string(GetParam()) == VELLUMBRA_MODULE_PATH)
    {
        EXPECT_TRUE(editor.CanResize());
        EXPECT_EQ(std::vector<int>({minWidth, minHeight, maxWidth, maxHeight}),
                  std::vector<int>({400, 300, 1600, 1200}));
    }
    else
    {
        EXPECT_FALSE(editor.CanResize());
        EXPECT_EQ(std::vector<int>({minWidth, minHeight, maxWidth, maxHeight}), std::vector<int>({800, 600, 800, 600}));
    }
}

// The meters reach the page on every tick, on the main thread only.
TEST_P(FormEditor, TheIdleTimerTicksOnTheMainThreadWithTheEditorOpen)
{
    Instance instance(module, loop);
    ThreadWatchingFactory parent;
    const auto editor = OpenEditor(instance, parent);
    const size_t before = parent.View().scripts.size();
    const auto start = RunLoop::Clock::now();
    Serve(loop, 20 * kTickInterval);
    const auto served = RunLoop::Clock::now() - start;

    const std::vector<std::string> ticks(parent.View().scripts.begin() + static_cast<long>(before),
                                         parent.View().scripts.end());
    const int metered = Count(ticks, "SCVFD(0, ");
    // One tick per interval, and one more for a tick that came due while the
    // loop was not served; the exact pace is the timer's own test, and a
    // loaded machine may serve the loop late.
    EXPECT_LE(metered, served / kTickInterval + 2);
    EXPECT_GE(metered, 10);
    EXPECT_EQ(Count(ticks, "SCVFD(3, "), metered);
    EXPECT_EQ(parent.offMainThread.load(), 0);
}

// With no editor, the link shows the ticks: B adopts what A changes once per
// tick of its own, and tells the host on the main thread.
TEST_P(FormEditor, TheIdleTimerTicksWithoutAnEditorAndTheLinkIsFollowed)
{
    Instance a(module, loop);
    Instance b(module, loop);
    a.Set(loop, kTapeType, 1.0);
    a.Set(loop, kLink, 1.0);
    Serve(loop, 3 * kTickInterval);
    EXPECT_EQ(b.plugin.CurrentNormalized(kLink), 1.0);
    EXPECT_EQ(b.plugin.CurrentNormalized(kTapeType), 1.0);
    EXPECT_GE(b.Performed(kTapeType), 1);

    // Toggled as soon as B has taken the last value, for a second.
    const int adoptedBefore = b.Performed(kTapeHiss);
    const auto end = RunLoop::Clock::now() + 20 * kTickInterval;
    int toggles = 0;
    while (RunLoop::Clock::now() < end)
    {
        if (b.Performed(kTapeHiss) - adoptedBefore == toggles)
            a.Set(loop, kTapeHiss, ++toggles % 2 == 0 ? 1.0 : 0.0);
        Serve(loop, 1ms);
    }
    // At most one adoption per tick; fewer when the toggle comes late.
    const int adopted = b.Performed(kTapeHiss) - adoptedBefore;
    EXPECT_GE(adopted, 5);
    EXPECT_LE(adopted, 21);
    EXPECT_EQ(b.offMainThread.load(), 0);
}

TEST_P(FormEditor, AHostChangeReachesThePageAtTheNextTickAndAPageEditReachesTheHost)
{
    Instance instance(module, loop);
    ThreadWatchingFactory parent;
    const auto editor = OpenEditor(instance, parent);

    instance.Set(loop, kTapeType, 0.5);
    Serve(loop, 2 * kTickInterval);
    EXPECT_THAT(parent.View().scripts, Contains("SPVFD(10, 0.500000)"));

    instance.edits.clear();
    parent.View().PostMessage(R"({"msg":"BPCFUI","paramIdx":10})");
    parent.View().PostMessage(R"({"msg":"SPVFUI","paramIdx":10,"value":1.0})");
    parent.View().PostMessage(R"({"msg":"EPCFUI","paramIdx":10})");
    Serve(loop, 2 * kTickInterval);
    EXPECT_EQ(instance.plugin.CurrentNormalized(kTapeType), 1.0);
    ASSERT_GE(instance.edits.size(), 3u);
    EXPECT_EQ(instance.edits.front().edit, Edit::kBegin);
    EXPECT_EQ(instance.edits.back().edit, Edit::kEnd);
    EXPECT_EQ(instance.Performed(kTapeType), 1);
    for (const RecordedEdit& e : instance.edits)
        EXPECT_EQ(e.id, kTapeType);

    editor->Close();
    EXPECT_FALSE(parent.IsLive());
}

// A host that sets parameters on a thread of its own (VST2's setParameter
// and AAX's parameter set between blocks, VST3's automation with them) while
// the main thread ticks: gain compensation moves "Output Gain", and the page
// and the host hear of it on the main thread only, by the next tick. The
// setting thread makes no heap call.
TEST_P(FormEditor, ChangesOnAnotherThreadReachPageAndHostOnTheMainThreadOnly)
{
    Instance instance(module, loop);
    ThreadWatchingFactory parent;
    const auto editor = OpenEditor(instance, parent);
    Serve(loop, 2 * kTickInterval);
    instance.edits.clear();
    const size_t before = parent.View().scripts.size();

    // "Input Gain" up to 0.75 (+15 dB), so "Output Gain" follows to 0.25
    // (-15 dB); with the last change oversampling goes off (latency 0).
    constexpr int kChanges = 400;
    std::vector<vst3::ParameterChanges> changes(kChanges);
    for (int i = 0; i < kChanges; ++i)
        changes[static_cast<size_t>(i)].AddPoint(kInputGain, 0, 0.25 + 0.5 * (i + 1) / kChanges);
    changes.back().AddPoint(kOversampling, 0, 0.0);
    long heapCalls = 0;
    RunOnAudioThread(loop, [&] {
        for (vst3::ParameterChanges& change : changes)
        {
            vst3::ProcessData data;
            data.inputParameterChanges = &change;
            const CountedAllocations counted;
            instance.plugin.Processor().process(data);
            heapCalls += counted.Count();
        }
    });
    Serve(loop, 3 * kTickInterval);

    EXPECT_EQ(parent.offMainThread.load(), 0);
    EXPECT_EQ(instance.offMainThread.load(), 0);
    if (CountedAllocations::Available())
    {
        EXPECT_EQ(heapCalls, 0);
    }
    const std::vector<std::string> after(parent.View().scripts.begin() + static_cast<long>(before),
                                         parent.View().scripts.end());
    EXPECT_THAT(after, Contains("SPVFD(11, 0.250000)"));
    EXPECT_EQ(instance.LastPerformed(kOutputGain), 0.25);
    EXPECT_EQ(instance.plugin.Latency(), 0u);
}

} // namespace
