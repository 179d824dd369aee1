#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "host/forms/BypassDelay.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/SingleComponentEffect.h"

// A plug-in of another format seen through the VST3-shaped interfaces the
// rest of the host drives. Its parameters are addressed by index; what the
// host asks of them (texts of values, values of texts, steps, plain values)
// is answered from the format's own calls for texts and steps: a plain value
// is a list entry's position, or the number a value's text shows. Its state
// is the bytes its own format stores, and it takes back any state whose
// document lies behind a 32-bit length at its start. The host bypasses it
// itself, as VST2 and AAX hosts do: its switch "Bypass" comes first among the
// parameters, with the id and texts of the VST3 form's, and a VST3 framing's
// bypass word sets it.
class BridgedEffect : public vst3::SingleComponentEffect
{
public:
    // How often the host makes its format's main-thread idle calls: often
    // enough that a plug-in's 50 ms timer keeps its pace within a few
    // milliseconds.
    static constexpr vst3::uint64 kIdleCallMs = 5;
    // The host's bypass switch, under the id of the VST3 form's.
    static constexpr vst3::ParamID kBypassId = 65536;

    // Starts the format's idle calls on the host's run loop, when the
    // context offers one; terminate stops them.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::tresult setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult setProcessing(vst3::TBool) override { return vst3::kResultOk; }
    // Main thread: the format's idle calls come first, as they bring what
    // the plug-in noted on other threads (a new latency).
    vst3::uint32 getLatencySamples() override;
    vst3::tresult process(vst3::ProcessData& data) override;

    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue value, vst3::String128 text) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, const vst3::TChar* text, vst3::ParamValue& value) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain) override;
    // The value reaches the plug-in with the next block, as in VST3; the
    // bypass switch takes it at once, as the VST3 form's does.
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    // The plug-in's state; the bypass word at the end of a VST3 framing
    // ([length][document][word]) sets the bypass switch when the plug-in
    // takes the rest: any word but 0 is on.
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::int32 getParameterCount() override { return PluginParameterCount() + 1; }
    vst3::tresult getParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    // "editor": the format's editor, seen as a VST3 view.
    vst3::IPlugView* createView(vst3::FIDString name) override;

    // Where the plug-in's own edits go; null until the host sets it.
    vst3::IComponentHandler* HostHandler() const { return ComponentHandler(); }

protected:
    // The channel counts the plug-in takes, and the most it processes.
    BridgedEffect(std::vector<int> acceptedChannels, int maxChannels);
    ~BridgedEffect() override;

    // Set-up at a rate for blocks of up to maxBlockSize; false when refused.
    virtual bool SetUp(double sampleRate, int maxBlockSize) = 0;
    // A host change of a parameter, before the block it comes with.
    virtual void SetParameter(int index, double normalized) = 0;
    // maxChannels inputs and outputs; the first `channels` are connected.
    virtual void Render(double** inputs, double** outputs, int channels, int frames) = 0;
    // The format's text of a normalised value, and the normalised value of a
    // text; nothing where the format has none.
    virtual std::optional<std::string> ValueText(int index, double normalized) = 0;
    virtual std::optional<double> ValueOfText(int index, const std::string& text) = 0;
    // The plug-in's own parameters, by index from 0, as its format lists them.
    virtual vst3::int32 PluginParameterCount() = 0;
    virtual vst3::tresult PluginParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) = 0;
    virtual vst3::ParamValue PluginParamNormalized(vst3::ParamID id) = 0;
    // The format's main-thread idle calls, on the host's run loop.
    virtual void IdleCalls() = 0;
    // The latency as the format's own record holds it.
    virtual vst3::uint32 FormatLatency() = 0;
    // The format's editor as a view; null when the plug-in has none.
    virtual vst3::IPlugView* MakeEditorView() = 0;

    // Steps of a parameter, as its description gives them.
    int Steps(vst3::ParamID id);

    // Hands the plug-in a state in its format's framing, or a bare
    // [length][document]; false when it does not take it.
    virtual bool SetPluginState(std::vector<vst3::uint8>& bytes) = 0;

    // A VST2 or AAX plug-in announces a new latency on the main thread, from
    // its timers; the host's handler hears of it then, as from a VST3 plug-in.
    void PassOnLatencyChange();

private:
    // Calls IdleCalls on the run loop; a member, so the count is only nominal.
    class IdleCaller final : public vst3::ITimerHandler
    {
    public:
        explicit IdleCaller(BridgedEffect& effect) : effect(effect) {}
        void onTimer() override { effect.MakeIdleCalls(); }
        vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override
        {
            return vst3::QueryInterfaceOf<vst3::ITimerHandler>(this, interfaceId, object);
        }
        vst3::uint32 addRef() override { return 1; }
        vst3::uint32 release() override { return 1; }

    private:
        BridgedEffect& effect;
    };

    bool IsBypassed() const { return bypass.load() >= 0.5; }
    // IdleCalls, but not from inside a call of the plug-in's (the host asks
    // for the latency the plug-in announces from its calls).
    void MakeIdleCalls();

    IdleCaller idleCaller{*this};
    // Set while the plug-in's idle calls or its announcement of a latency
    // run on the main thread.
    bool insidePluginCall = false;
    std::atomic<double> bypass{0.0};
    BypassDelay bypassDelay;
    vst3::IPtr<vst3::IRunLoop> runLoop;
    // The latency as the main thread last heard it: the format's own record
    // of it is the main thread's, so the bypass delay reads this copy.
    std::atomic<vst3::uint32> knownLatency{0};
    std::vector<int> acceptedChannels;
    int channels;
    int maxBlockSize = 0;
    std::vector<std::vector<double>> inputs;
    std::vector<std::vector<double>> outputs;
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
};
