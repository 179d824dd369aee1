#include <benchmark/benchmark.h>

#include <string>

#include "editor/EditorPage.h"
#include "platform/iplug/Base64.h"
#include "platform/iplug/IWebViewPage.h"
#include "plugin/CreatePluginInstance.h"
#include "plugin/ParamIndex.h"
#include "plugin/VellumbraEditor.h"

// The editor's main-thread work: one idle tick of a linked instance that
// finds nothing to adopt (the nine comparisons and four meter texts), with
// a page that takes the texts, and the decoding of the whole stored page
// when the editor opens.
namespace {

// Takes each script text as a web view would, without running it.
class CountingPage : public iplug::IWebViewPage
{
public:
    void EvaluateScript(const std::string& script) override { characters += script.size(); }
    size_t characters = 0;
};

void BM_IdleTickNothingToAdopt(benchmark::State& state)
{
    auto plugin = CreatePluginInstance(iplug::InstanceInfo());
    plugin->Initialise("Benchmark");
    plugin->PrepareProcessing(48000.0, 512);
    plugin->SetParamNormalizedAndNotify(kLink, 1.0);
    CountingPage page;
    plugin->AttachPage(&page);
    for (auto _ : state)
        plugin->RunIdleTick();
    benchmark::DoNotOptimize(page.characters);
    plugin->DetachPage();
}
BENCHMARK(BM_IdleTickNothingToAdopt)->Unit(benchmark::kMicrosecond);

// The stored page, decoded and handed to an editor without a web view.
void BM_LoadEditorPage(benchmark::State& state)
{
    auto plugin = CreatePluginInstance(iplug::InstanceInfo());
    for (auto _ : state)
        LoadEditorPage(*plugin);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEditorPageSize));
}
BENCHMARK(BM_LoadEditorPage)->Unit(benchmark::kMillisecond);

// A page of the full page's size (1,099,998 bytes of markup-like ASCII, its
// 1,466,664 base64 characters): the goal is under 5 ms.
void BM_DecodeFullSizePage(benchmark::State& state)
{
    constexpr size_t kFullPageSize = 1099998;
    std::string markup(kFullPageSize, ' ');
    for (size_t i = 0; i < markup.size(); ++i)
        markup[i] = "<div class='row'>0123456789</div>\n"[i % 35];
    const std::string base64 = iplug::Base64Encode(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
    for (auto _ : state)
    {
        auto page = DecodeEditorPage(base64.c_str(), kFullPageSize);
        benchmark::DoNotOptimize(page.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFullPageSize));
}
BENCHMARK(BM_DecodeFullSizePage)->Unit(benchmark::kMillisecond);

} // namespace
