// libFuzzer target: arbitrary text handed to the plug-in as one message from
// its editor page, as a page (or anything that can post to the web view)
// sends it. Beyond what the sanitizers catch, no message may leave a
// parameter outside its range, and every script text the plug-in answers
// with stays one line within the script length limit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/iplug/IWebViewPage.h"
#include "platform/iplug/WebViewEditorDelegate.h"
#include "plugin/CreatePluginInstance.h"
#include "plugin/ParamIndex.h"

namespace {

class CheckingPage final : public iplug::IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override
    {
        if (script.size() >= iplug::WebViewEditorDelegate::kMaxScriptTextLength ||
            script.find('\n') != std::string::npos)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CheckingPage page;
    static const std::unique_ptr<Vellumbra> plugin = [] {
        // The plug-in prints the texts of some messages; the fuzzer's own
        // report goes to standard error.
        std::freopen("/dev/null", "w", stdout);
        auto instance = CreatePluginInstance(iplug::InstanceInfo());
        instance->Initialise("libFuzzer");
        instance->AttachPage(&page);
        return instance;
    }();

    // The page hands over zero-terminated text.
    const std::string message(reinterpret_cast<const char*>(data), size);
    plugin->ReceivePageMessage(message.c_str());
    plugin->DeliverQueuedEditorTraffic();

    for (int i = 0; i < kNumParams; ++i)
    {
        const double normalized = plugin->GetParam(i)->GetNormalized();
        if (!std::isfinite(normalized) || normalized < 0.0 || normalized > 1.0)
            std::abort();
    }
    return 0;
}
