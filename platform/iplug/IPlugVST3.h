#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/IPlugVST3BypassDelay.h"
#include "platform/iplug/Plugin.h"
#include "platform/iplug/WrapperCore.h"
#include "platform/vst3/SingleComponentEffect.h"

namespace iplug {

// The VST3 format layer: one object that is the processor, the component and
// the controller of one plug-in instance, and owns it. The host sees the
// plug-in's parameters under their indices, behind the framework's own
// "Bypass"; the state is the plug-in's chunk followed by the bypass word.
class IPlugVST3 : public vst3::SingleComponentEffect, private IHostNotifier
{
public:
    static constexpr vst3::ParamID kBypassParamId = 65536;

    explicit IPlugVST3(std::unique_ptr<Plugin> plugin);

    Plugin& GetPlugin() { return core.GetPlugin(); }
    bool IsBypassed() const { return bypass.load() >= 0.5; }

    // IPluginBase: identifies the host, starts the framework's timers on the
    // host's run loop when the context offers one, and runs the
    // initialisation pass. terminate stops the timers.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // IComponent
    vst3::tresult setActive(vst3::TBool state) override;
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::tresult getState(vst3::IBStream* state) override;

    // IAudioProcessor
    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 getLatencySamples() override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool state) override;
    vst3::tresult process(vst3::ProcessData& data) override;
    vst3::uint32 getTailSamples() override;

    // IEditController
    vst3::int32 getParameterCount() override;
    vst3::tresult getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                        vst3::String128 string) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, const vst3::TChar* string,
                                        vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    // "editor": the web-view editor's view, when the plug-in has an editor.
    vst3::IPlugView* createView(vst3::FIDString name) override;

protected:
    ~IPlugVST3() override;

private:
    // IHostNotifier, on the main thread (the host's handler is a main-thread
    // object); calls from the audio thread are passed on later by the core.
    void ParamChangedByPlugin(int paramIdx, double normalized) override;
    void LatencyChanged(int samples) override;
    void BeginParamEditByPlugin(int paramIdx) override;
    void EndParamEditByPlugin(int paramIdx) override;

    // Null for the bypass and for unknown ids.
    IParam* ParamForId(vst3::ParamID id);
    bool IsKnownId(vst3::ParamID id) { return id == kBypassParamId || ParamForId(id) != nullptr; }
    // Collects the last point of every queue; the bypass is taken at once.
    void TakeAutomation(vst3::IParameterChanges* changes);

    WrapperCore core;
    Plugin* const plugin;
    std::atomic<double> bypass{0.0};
    int channels;

    // Audio-thread storage, sized before processing starts.
    std::vector<HostParamChange> automation;
    IPlugVST3BypassDelay bypassDelay;
};

} // namespace iplug
