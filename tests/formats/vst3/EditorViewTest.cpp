/*
 * Exercises the editor view that a VST3 controller makes: it opens only under the name "editor",
 * only in a "WebViewFactory" parent, and only one at a time, and it carries parameter changes both
 * ways between the host and the page. HostedInstance holds one initialized instance and hands each
 * view its RecordingFrame, so that resize requests the view sends back to the host are recorded. A
 * RecordingWebViewFactory acts as the parent window and records the pages, scripts, bounds and
 * live state of each web view it makes. Tests play the page by calling FinishLoading and
 * PostMessage on the last web view made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IComponentHandler.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPtr.h"
#include "platform/webview/RecordingWebView.h"
#include "formats/vst3/Vst3Factory.h"
#include "tests/UnownedObject.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using vst3::IPtr;
using Bounds = webview::RecordingWebView::Bounds;

// The host's frame around the view: records the sizes asked for.
class RecordingFrame : public UnownedObject<vst3::IPlugFrame>
{
public:
    // Records each requested size as "WxH" and always accepts it, so a test can check that a
    // resize comes back to the host exactly once.
    vst3::tresult resizeView(vst3::IPlugView*, vst3::ViewRect* size) override
    {
        requests.push_back(std::to_string(size->getWidth()) + "x" + std::to_string(size->getHeight()));
        return vst3::kResultOk;
    }
    // Kept in call order and never cleared, so requests from every view of one instance add up
    // here.
    std::vector<std::string> requests;
};

// The host's edit handler: records the edits it is told of.
class RecordingHandler : public UnownedObject<vst3::IComponentHandler>
{
public:
    // Each edit callback becomes one line of text, so a test can match the whole sequence with
    // ElementsAre; std::to_string prints 0.25 as "0.250000".
    vst3::tresult beginEdit(vst3::ParamID id) override { return Note("begin " + std::to_string(id)); }
    vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue value) override
    {
        return Note("perform " + std::to_string(id) + " " + std::to_string(value));
    }
    vst3::tresult endEdit(vst3::ParamID id) override { return Note("end " + std::to_string(id)); }
    // Restarts are not recorded and are simply answered with ok.
    vst3::tresult restartComponent(vst3::int32) override { return vst3::kResultOk; }
    vst3::tresult Note(const std::string& call)
    {
        calls.push_back(call);
        return vst3::kResultOk;
    }
    std::vector<std::string> calls;
};

// One instance as a host holds it, with the frame it gives editor views.
struct HostedInstance
{
    // The instance is made directly rather than through the factory; once the component and
    // controller have been queried, the creation reference is released and the queried pointers
    // keep the object. The component is initialized last, after both pointers are set.
    HostedInstance()
    {
        auto* instance = static_cast<vst3::IAudioProcessor*>(CreateVst3Instance(nullptr));
        component = IPtr<vst3::IComponent>::Query(instance);
        controller = IPtr<vst3::IEditController>::Query(instance);
        instance->release();
        component->initialize(nullptr);
    }
    // Pairs with the initialize in the constructor.
    ~HostedInstance() { component->terminate(); }

    // createView hands over a reference, hence Adopt; a null view is returned without a frame. The
    // frame is set before any attach, so the first resize request is recorded.
    IPtr<vst3::IPlugView> MakeView()
    {
        auto view = IPtr<vst3::IPlugView>::Adopt(controller->createView("editor"));
        if (view)
            view->setFrame(&frame);
        return view;
    }

    IPtr<vst3::IComponent> component;
    IPtr<vst3::IEditController> controller;
    // One frame for every view of this instance, so its requests add up across openings.
    RecordingFrame frame;
};

// Same "WxH" form as the frame's requests, so the two can be compared directly.
std::string SizeOf(vst3::IPlugView* view)
{
    vst3::ViewRect rect;
    view->getSize(&rect);
    return std::to_string(rect.getWidth()) + "x" + std::to_string(rect.getHeight());
}

// Each test gets a freshly initialized instance and an empty frame.
class EditorView : public ::testing::Test, public HostedInstance
{
};

TEST_F(EditorView, OnlyTheEditorViewOnlyInAWebViewParent)
{
    EXPECT_EQ(controller->createView("other"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    auto view = MakeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported("WebViewFactory"), vst3::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), vst3::kResultFalse);
    webview::RecordingWebViewFactory window;
    EXPECT_EQ(view->attached(&window, "HWND"), vst3::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, "WebViewFactory"), vst3::kResultFalse);
    // Refused attaches, whether the platform type is wrong or the parent is null, make no web view
    // at all.
    EXPECT_EQ(window.Made(), 0u);
    EXPECT_EQ(view->canResize(), vst3::kResultTrue);
    EXPECT_EQ(SizeOf(view.get()), "800x600");
}

TEST_F(EditorView, AttachingOpensTheEditorAndRemovingClosesIt)
{
    webview::RecordingWebViewFactory window;
    // Two rounds show that an editor reopens after removal in a new web view, hence two made in
    // total.
    for (int opening = 0; opening < 2; ++opening)
    {
        auto view = MakeView();
        ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
        webview::RecordingWebView& webView = window.Last();
        EXPECT_TRUE(window.IsLive(webView));
        EXPECT_THAT(webView.loadedPages, SizeIs(1));
        EXPECT_THAT(webView.scripts, IsEmpty()); // nothing before the page has loaded
        // A second view cannot open a second editor.
        auto other = MakeView();
        EXPECT_EQ(other->attached(&window, "WebViewFactory"), vst3::kResultFalse);

        // Finishing the load is what sends the page its scripts.
        webView.FinishLoading();
        EXPECT_THAT(webView.scripts, SizeIs(33));
        // The host's changes through the controller reach the page.
        controller->setParamNormalized(9, 1.0);
        // A host change through the controller reaches the page as an SPVFD script with the value
        // printed to six decimals.
        EXPECT_EQ(webView.scripts.back(), "SPVFD(9, 1.000000)");
        // The page's edits reach the host's controller.
        webView.PostMessage(R"({"msg":"SPVFUI","paramIdx":10,"value":0.5})");
        EXPECT_EQ(controller->getParamNormalized(10), 0.5);

        // After removal the web view is gone, a later controller change adds no script (the last
        // one stays the 1.0 from before), and a second removal is refused.
        EXPECT_EQ(view->removed(), vst3::kResultOk);
        EXPECT_FALSE(window.IsLive(webView));
        controller->setParamNormalized(9, 0.0);
        EXPECT_EQ(webView.scripts.back(), "SPVFD(9, 1.000000)");
        EXPECT_EQ(view->removed(), vst3::kResultFalse);
    }
    EXPECT_EQ(window.Made(), 2u);
}

TEST_F(EditorView, ThePagesGesturesAndEditsReachTheHost)
{
    RecordingHandler handler;
    controller->setComponentHandler(&handler);
    webview::RecordingWebViewFactory window;
    auto view = MakeView();
    ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
    window.Last().FinishLoading();
    window.Last().PostMessage(R"({"msg":"BPCFUI","paramIdx":7})");
    window.Last().PostMessage(R"({"msg":"SPVFUI","paramIdx":7,"value":0.25})");
    window.Last().PostMessage(R"({"msg":"EPCFUI","paramIdx":7})");
    // The page sends begin, value, end; the value is wrapped in a gesture of its own, which nests
    // inside the page's pair, so the host hears two begins and two ends around one perform.
    EXPECT_THAT(handler.calls, ElementsAre("begin 7", "begin 7", "perform 7 0.250000", "end 7", "end 7"));
    view->removed();
    // Clears the handler before the local RecordingHandler goes out of scope.
    controller->setComponentHandler(nullptr);
}

TEST_F(EditorView, AWindowThatGoesAwayClosesTheEditor)
{
    webview::RecordingWebViewFactory window;
    auto view = MakeView();
    ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
    // When the window itself closes the web view, the editor ends too; removed still follows, and
    // the next attach opens a second web view.
    window.Last().CloseFromWindow();
    EXPECT_FALSE(window.IsLive(window.Last()));
    view->removed();
    EXPECT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
    EXPECT_EQ(window.Made(), 2u);
}

TEST_F(EditorView, HostResizesReachTheWebViewAndComeBackOnce)
{
    webview::RecordingWebViewFactory window;
    auto view = MakeView();
    ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
    // The same 1000x750 twice: the web view gets both sizes after its opening 800x600, but the
    // frame hears of the size once. A null rect is refused with kInvalidArgument.
    vst3::ViewRect size{0, 0, 1000, 750};
    view->onSize(&size);
    view->onSize(&size);
    EXPECT_THAT(window.Last().bounds,
                ElementsAre(Bounds{0, 0, 800, 600, 1.0f}, Bounds{0, 0, 1000, 750, 1.0f}, Bounds{0, 0, 1000, 750, 1.0f}));
    EXPECT_THAT(frame.requests, ElementsAre("1000x750"));
    EXPECT_EQ(SizeOf(view.get()), "1000x750");
    EXPECT_EQ(view->onSize(nullptr), vst3::kInvalidArgument);
}

TEST_F(EditorView, TheWindowsScaleSizesTheEditorAsItOpens)
{
    struct Case
    {
        unsigned dpi;
        float scale;
        std::vector<std::string> requests;
    };
    // The scale is dpi/96, and 0 counts as 1.0. The web view keeps 800x600 as its bounds at that
    // scale, and the frame is asked for 800x600 times the scale, e.g. 120 dpi gives 1.25 and a
    // request for 1000x750. At scale 1.0 nothing is requested.
    const Case cases[] = {
        {96, 1.0f, {}},
        {0, 1.0f, {}}, // the platform cannot tell
        {120, 1.25f, {"1000x750"}},
        {144, 1.5f, {"1200x900"}},
        {192, 2.0f, {"1600x1200"}},
    };
    for (const Case& c : cases)
    {
        // A new instance per case, so each case's frame starts with no requests.
        HostedInstance fresh;
        webview::RecordingWebViewFactory window(c.dpi);
        auto view = fresh.MakeView();
        ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
        EXPECT_THAT(window.Last().bounds, ElementsAre(Bounds{0, 0, 800, 600, c.scale})) << c.dpi;
        EXPECT_EQ(fresh.frame.requests, c.requests) << c.dpi;
        view->removed();
    }
}

// Every opening at a scale takes the same size, and the sizes a host may
// give the window are the plug-in's limits at that scale.
TEST_F(EditorView, EveryOpeningAtAScaleTakesTheSameSizeWithinTheLimitsAtThatScale)
{
    // At 192 dpi, scale 2. Each of the three openings reports 1600x1200, yet the shared frame
    // holds a single request, so reopening at an unchanged size does not ask again.
    webview::RecordingWebViewFactory window(192);
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        auto view = MakeView();
        ASSERT_EQ(view->attached(&window, "WebViewFactory"), vst3::kResultOk);
        EXPECT_EQ(SizeOf(view.get()), "1600x1200");
        EXPECT_THAT(window.Last().bounds, ElementsAre(Bounds{0, 0, 800, 600, 2.0f}));
        const struct
        {
            vst3::ViewRect asked;
            const char* given;
        } sizes[] = {{{0, 0, 100, 100}, "800x600"}, {{0, 0, 5000, 5000}, "3200x2400"}, {{0, 0, 2000, 1000}, "2000x1000"}};
        for (const auto& size : sizes)
        {
            vst3::ViewRect rect = size.asked;
            EXPECT_EQ(view->checkSizeConstraint(&rect), vst3::kResultTrue);
            EXPECT_EQ(std::to_string(rect.getWidth()) + "x" + std::to_string(rect.getHeight()), size.given);
        }
        view->removed();
    }
    EXPECT_THAT(frame.requests, ElementsAre("1600x1200"));
}

} // namespace
