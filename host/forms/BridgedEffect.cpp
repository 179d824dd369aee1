/*
 * Bridges a plug-in of another format to the host's VST3-shaped effect interface. Host requests
 * are answered here and routed to the pure virtual calls a derived format class supplies.
 * Parameter index 0 is the host's bypass switch, and the plug-in's indexes follow it shifted by
 * one. setupProcessing must succeed before process: it sizes per-channel scratch buffers that
 * every block copies through, and each block feeds the bypass delay and the plug-in. Idle calls
 * run from a run-loop timer registered in initialize. PassOnLatencyChange keeps knownLatency, the
 * copy the audio thread reads, in step with the format's record.
 */
#include "host/forms/BridgedEffect.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <string_view>
#include <utility>

#include "host/states/StateFraming.h"
#include "host/hosting/ValueFormat.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/Utf16.h"

// Scratch holders are made for maxChannels channels, and channels starts at that maximum until
// setBusArrangements picks a count; the sample vectors stay empty until setupProcessing fills
// them.
BridgedEffect::BridgedEffect(std::vector<int> accepted, int maxChannels)
    : acceptedChannels(std::move(accepted)), channels(maxChannels), inputs(static_cast<size_t>(maxChannels)),
      outputs(static_cast<size_t>(maxChannels)), inputPointers(static_cast<size_t>(maxChannels)),
      outputPointers(static_cast<size_t>(maxChannels))
{
}

BridgedEffect::~BridgedEffect()
{
    // The timer handler is a member of this object, so it is unregistered here too in case
    // terminate never ran.
    if (runLoop)
        runLoop->unregisterTimer(&idleCaller);
}

vst3::tresult BridgedEffect::initialize(vst3::FUnknown* context)
{
    SingleComponentEffect::initialize(context);
    // Query gives a null pointer when the context offers no run loop, and then no timer drives the
    // idle calls.
    runLoop = vst3::IPtr<vst3::IRunLoop>::Query(context);
    // A failed registration drops the run loop, so that terminate and the destructor do not
    // unregister a timer that was never registered.
    if (runLoop && runLoop->registerTimer(&idleCaller, kIdleCallMs) != vst3::kResultOk)
        runLoop = {};
    return vst3::kResultOk;
}

vst3::tresult BridgedEffect::terminate()
{
    if (runLoop)
        runLoop->unregisterTimer(&idleCaller);
    // Cleared so that the destructor does not unregister the timer a second time.
    runLoop = {};
    return SingleComponentEffect::terminate();
}

void BridgedEffect::MakeIdleCalls()
{
    // exchange returns the old flag: when a plug-in call is already running on the main thread,
    // the idle calls are skipped rather than entered again.
    if (std::exchange(insidePluginCall, true))
        return;
    IdleCalls();
    insidePluginCall = false;
}

vst3::uint32 BridgedEffect::getLatencySamples()
{
    MakeIdleCalls();
    // Reads the format's record directly rather than knownLatency, after the idle calls above have
    // had a chance to bring it up to date.
    return FormatLatency();
}

vst3::IPlugView* BridgedEffect::createView(vst3::FIDString name)
{
    // Only the editor view name gets a view; a null name or any other name gives nullptr.
    if (name == nullptr || std::string_view(name) != vst3::kEditorViewName)
        return nullptr;
    return MakeEditorView();
}

namespace {

// Indexed by switch state, 0 for off and 1 for on, both to show the bypass and to parse it.
constexpr const char* kBypassTexts[] = {"off", "on"};

} // namespace

vst3::tresult BridgedEffect::setParamNormalized(vst3::ParamID id, vst3::ParamValue value)
{
    // Other ids return kResultOk without any change here; plug-in values reach the format only
    // through the parameter queues in process. The clamp keeps the stored bypass within 0 to 1.
    if (id == kBypassId)
        bypass.store(std::clamp(value, 0.0, 1.0));
    return vst3::kResultOk;
}

vst3::tresult BridgedEffect::getParameterInfo(vst3::int32 index, vst3::ParameterInfo& info)
{
    // Host index 0 is the bypass, so host index 3 asks the format for its parameter 2.
    if (index != 0)
        return PluginParameterInfo(index - 1, info);
    info = {};
    info.id = kBypassId;
    vst3::CopyToString128("Bypass", info.title);
    // One step with kIsList gives two states, matching the two bypass texts.
    info.stepCount = 1;
    info.flags = vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass | vst3::ParameterInfo::kIsList;
    return vst3::kResultOk;
}

vst3::ParamValue BridgedEffect::getParamNormalized(vst3::ParamID id)
{
    return id == kBypassId ? bypass.load() : PluginParamNormalized(id);
}

vst3::tresult BridgedEffect::getParamStringByValue(vst3::ParamID id, vst3::ParamValue value, vst3::String128 text)
{
    if (id == kBypassId)
    {
        // Values at or above 0.5 show "on", the same threshold IsBypassed uses: 0.5 shows "on" and
        // 0.49 shows "off".
        vst3::CopyToString128(kBypassTexts[value >= 0.5 ? 1 : 0], text);
        return vst3::kResultOk;
    }
    const auto shown = ValueText(static_cast<int>(id), value);
    // An id past the plug-in's count, or a value the format has no text for, gives
    // kInvalidArgument.
    if (id >= static_cast<vst3::ParamID>(PluginParameterCount()) || !shown)
        return vst3::kInvalidArgument;
    vst3::CopyToString128(*shown, text);
    return vst3::kResultOk;
}

vst3::tresult BridgedEffect::getParamValueByString(vst3::ParamID id, const vst3::TChar* text, vst3::ParamValue& value)
{
    if (text == nullptr)
        return vst3::kInvalidArgument;
    if (id == kBypassId)
    {
        const std::string named = vst3::TCharToUtf8(text);
        // Exact, case-sensitive match: "on" gives 1.0, "off" gives 0.0, and "On" gives
        // kResultFalse.
        if (named != kBypassTexts[0] && named != kBypassTexts[1])
            return vst3::kResultFalse;
        value = named == kBypassTexts[1] ? 1.0 : 0.0;
        return vst3::kResultOk;
    }
    // An unknown id is an invalid argument, while a text the format cannot read is kResultFalse.
    if (id >= static_cast<vst3::ParamID>(PluginParameterCount()))
        return vst3::kInvalidArgument;
    const auto named = ValueOfText(static_cast<int>(id), vst3::TCharToUtf8(text));
    if (!named)
        return vst3::kResultFalse;
    value = *named;
    return vst3::kResultOk;
}

int BridgedEffect::Steps(vst3::ParamID id)
{
    if (id == kBypassId)
        return 1;
    vst3::ParameterInfo info;
    // The id is taken as the format's index. A failed description gives 0 steps, which callers
    // treat as a continuous parameter.
    return PluginParameterInfo(static_cast<vst3::int32>(id), info) == vst3::kResultOk ? info.stepCount : 0;
}

vst3::ParamValue BridgedEffect::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue value)
{
    if (const int steps = Steps(id); steps > 0)
        return std::round(std::clamp(value, 0.0, 1.0) * steps);
    double plain = 0.0;
    const auto shown = ValueText(static_cast<int>(id), value);
    // For a continuous parameter, the plain value is the number the format's text shows; when
    // there is no text, or the text does not parse, it is 0.
    return shown && ParseNumber(*shown, plain) ? plain : 0.0;
}

vst3::ParamValue BridgedEffect::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plain)
{
    if (const int steps = Steps(id); steps > 0)
        return std::clamp(std::round(plain) / steps, 0.0, 1.0);
    // For a continuous parameter, the number is formatted as text and handed to the format's
    // parser; no answer gives 0.
    return ValueOfText(static_cast<int>(id), FormatNumber(plain)).value_or(0.0);
}

vst3::tresult BridgedEffect::setBusArrangements(vst3::SpeakerArrangement* in, vst3::int32 numIns,
                                                vst3::SpeakerArrangement* out, vst3::int32 numOuts)
{
    // Exactly one input and one output bus with the same arrangement are accepted.
    if (numIns != 1 || numOuts != 1 || in == nullptr || out == nullptr || in[0] != out[0])
        return vst3::kResultFalse;
    // An arrangement is a bitmask of speakers, so its bit count is the channel count: two bits set
    // gives 2.
    const int wanted = std::popcount(in[0]);
    if (std::find(acceptedChannels.begin(), acceptedChannels.end(), wanted) == acceptedChannels.end() ||
        wanted > static_cast<int>(inputs.size()))
        return vst3::kResultFalse;
    // kResultTrue, not kResultOk, is what derived classes test for before acting on the count.
    channels = wanted;
    return vst3::kResultTrue;
}

vst3::tresult BridgedEffect::canProcessSampleSize(vst3::int32 symbolicSampleSize)
{
    // Only 64-bit samples, since the scratch buffers, Render and the bypass delay all work in
    // double.
    return symbolicSampleSize == vst3::kSample64 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::tresult BridgedEffect::setupProcessing(vst3::ProcessSetup& setup)
{
    // The !(rate > 0) form rejects a NaN rate as well as zero and negative ones.
    if (setup.symbolicSampleSize != vst3::kSample64 || setup.maxSamplesPerBlock <= 0 || !(setup.sampleRate > 0.0))
        return vst3::kInvalidArgument;
    maxBlockSize = setup.maxSamplesPerBlock;
    // All maxChannels channels get buffers, so any count setBusArrangements accepts fits without
    // reallocating on the audio thread. The pointers are refreshed because assign may move the
    // data.
    for (size_t c = 0; c < inputs.size(); ++c)
    {
        inputs[c].assign(static_cast<size_t>(maxBlockSize), 0.0);
        outputs[c].assign(static_cast<size_t>(maxBlockSize), 0.0);
        inputPointers[c] = inputs[c].data();
        outputPointers[c] = outputs[c].data();
    }
    bypassDelay.Prepare(static_cast<int>(inputs.size()), maxBlockSize);
    if (!SetUp(setup.sampleRate, maxBlockSize))
        return vst3::kResultFalse;
    // Taken after set-up, so that the first bypassed block is delayed by the latency the plug-in
    // has at its new rate.
    knownLatency.store(FormatLatency());
    return vst3::kResultOk;
}

vst3::tresult BridgedEffect::process(vst3::ProcessData& data)
{
    // maxBlockSize stays 0 until setupProcessing has sized the buffers.
    if (maxBlockSize == 0)
        return vst3::kNotInitialized;
    const int frames = data.numSamples;
    // A block longer than maxBlockSize would overrun the scratch buffers.
    if (data.symbolicSampleSize != vst3::kSample64 || frames < 0 || frames > maxBlockSize)
        return vst3::kInvalidArgument;
    if (vst3::IParameterChanges* changes = data.inputParameterChanges)
    {
        for (vst3::int32 i = 0; i < changes->getParameterCount(); ++i)
        {
            vst3::IParamValueQueue* queue = changes->getParameterData(i);
            vst3::int32 offset = 0;
            vst3::ParamValue value = 0.0;
            if (queue == nullptr || queue->getPointCount() <= 0 ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != vst3::kResultOk)
                continue;
            if (queue->getParameterId() == kBypassId)
                bypass.store(std::clamp(value, 0.0, 1.0));
            else
                SetParameter(static_cast<int>(queue->getParameterId()), value);
        }
    }
    // A zero-frame block still delivers its parameter changes above.
    if (frames == 0)
        return vst3::kResultOk;
    const vst3::AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    vst3::AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    // Every scratch channel is filled, so Render always gets maxChannels valid buffers: connected
    // channels the host supplies are copied, and the rest are zeroed. With 2 connected channels
    // and 1 host channel, channel 1 is silent.
    for (int c = 0; c < static_cast<int>(inputs.size()); ++c)
    {
        double* copy = inputs[static_cast<size_t>(c)].data();
        if (in != nullptr && in->channelBuffers64 != nullptr && c < std::min(in->numChannels, channels) &&
            in->channelBuffers64[c] != nullptr)
            std::copy_n(in->channelBuffers64[c], frames, copy);
        else
            std::fill_n(copy, frames, 0.0);
    }
    // The delay takes in every block, bypassed or not, so its history is current at the moment the
    // bypass switches on.
    bypassDelay.TakeIn(inputPointers.data(), channels, frames);
    // While bypassed the plug-in still runs, its output set aside, so that it
    // follows the host and coming back is seamless.
    Render(inputPointers.data(), outputPointers.data(), channels, frames);
    if (IsBypassed())
        bypassDelay.Delayed(outputPointers.data(), channels, frames, static_cast<int>(knownLatency.load()));
    for (int c = 0; out != nullptr && out->channelBuffers64 != nullptr && c < std::min(out->numChannels, channels);
         ++c)
    {
        if (out->channelBuffers64[c] != nullptr)
            std::copy_n(outputs[static_cast<size_t>(c)].data(), frames, out->channelBuffers64[c]);
    }
    return vst3::kResultOk;
}

void BridgedEffect::PassOnLatencyChange()
{
    const vst3::uint32 latency = FormatLatency();
    // exchange stores the new latency and returns the old one, so an unchanged latency causes no
    // restart. knownLatency is updated even when no handler is set.
    if (knownLatency.exchange(latency) == latency)
        return;
    vst3::IComponentHandler* handler = ComponentHandler();
    if (handler == nullptr)
        return;
    // The flag is set around restartComponent so that a host answering with getLatencySamples does
    // not run the idle calls again. The outer value is restored because this may be called from
    // inside IdleCalls.
    const bool outer = std::exchange(insidePluginCall, true);
    handler->restartComponent(vst3::kLatencyChanged);
    insidePluginCall = outer;
}

vst3::tresult BridgedEffect::setState(vst3::IBStream* state)
{
    if (state == nullptr)
        return vst3::kInvalidArgument;
    std::vector<vst3::uint8> bytes;
    vst3::uint8 buffer[4096];
    vst3::int32 read = 0;
    // The whole stream is read in 4096-byte chunks until a read fails or returns nothing.
    while (state->read(buffer, sizeof buffer, &read) == vst3::kResultOk && read > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    // The plug-in takes its [length][document]; the VST3 framing's bypass
    // word is the host's.
    const std::optional<bool> bypassed = FramedBypass(bytes);
    if (bypassed)
        bytes.resize(bytes.size() - sizeof(uint32_t));
    // A state the plug-in refuses changes nothing, the bypass included.
    if (!SetPluginState(bytes))
        return vst3::kResultFalse;
    if (bypassed)
        bypass.store(*bypassed ? 1.0 : 0.0);
    return vst3::kResultOk;
}
