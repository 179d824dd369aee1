#include <benchmark/benchmark.h>

#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/MemoryStream.h"
#include "formats/vst3/Vst3Factory.h"
#include "tests/platform/vst3/OneBusBlock.h"

namespace {

using vst3::IPtr;

// An instance made through the factory entry and set up for stereo blocks of
// 512 frames at 48 kHz, as a host drives it.
struct HostedInstance
{
    HostedInstance()
    {
        auto factory = IPtr<vst3::IPluginFactory>::Adopt(GetPluginFactory());
        void* object = nullptr;
        factory->createInstance(Vst3ClassUid, vst3::IComponent::iid, &object);
        component = IPtr<vst3::IComponent>::Adopt(static_cast<vst3::IComponent*>(object));
        processor = IPtr<vst3::IAudioProcessor>::Query(component.get());
        component->initialize(nullptr);
        vst3::SpeakerArrangement stereo = vst3::SpeakerArr::kStereo;
        processor->setBusArrangements(&stereo, 1, &stereo, 1);
        vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample64, 512, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
    }
    ~HostedInstance()
    {
        processor->setProcessing(false);
        component->setActive(false);
        component->terminate();
    }

    IPtr<vst3::IComponent> component;
    IPtr<vst3::IAudioProcessor> processor;
};

// One 512-frame stereo block through the wrapper with the default settings
// (4x oversampling at 48 kHz, every section on).
void BM_Vst3ProcessBlock(benchmark::State& state)
{
    HostedInstance instance;
    std::vector<double> left(512), right(512), outLeft(512), outRight(512);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.3 * static_cast<double>((i * 37) % 101) / 101.0 - 0.15;
        right[i] = -left[i];
    }
    double* inputs[] = {left.data(), right.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    OneBusBlock block(inputs, outputs, 2, 512);
    for (auto _ : state)
    {
        instance.processor->process(block.data);
        benchmark::DoNotOptimize(outLeft.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_Vst3ProcessBlock);

// The host saving the state and handing it back: the document is built,
// written, parsed and applied, and every parameter hook runs.
void BM_Vst3StateRoundTrip(benchmark::State& state)
{
    HostedInstance instance;
    for (auto _ : state)
    {
        auto saved = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
        instance.component->getState(saved.get());
        auto restore = IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(saved->Bytes()));
        benchmark::DoNotOptimize(instance.component->setState(restore.get()));
    }
}
BENCHMARK(BM_Vst3StateRoundTrip);

} // namespace
