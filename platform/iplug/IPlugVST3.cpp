/*
 * Adapts one plug-in instance to the VST3 host calls: lifecycle, state streams, bus and processing
 * set-up, the audio callback and the controller's parameter queries all pass to the WrapperCore
 * and the Plugin it owns. Calls that take a MainThreadEntry guard on the plug-in take it first;
 * process and the parameter queries take none. process gathers the block's automation into a
 * preallocated vector and renders through the core. While bypassed, it replaces the outputs with
 * the input, delayed by bypassDelay by the plug-in's latency. The bypass exists only in the atomic
 * bypass value under kBypassParamId, while plug-in parameters use their index as id.
 */
#include "platform/iplug/IPlugVST3.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/iplug/IByteChunk.h"
#include "platform/iplug/IPlugVST3View.h"
#include "platform/iplug/MainThreadEntry.h"
#include "platform/iplug/HostValues.h"
#include "platform/vst3/IHostApplication.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/vst3/Utf16.h"

namespace iplug {
namespace {

// A host stream longer than this is not a state of ours; it is not read to
// its end.
constexpr int kMaxStateBytes = 16 << 20;

// Channels of a speaker arrangement: one bit per speaker.
int ChannelCount(vst3::SpeakerArrangement arrangement)
{
    // Each speaker is one bit, so an arrangement with the left and right bits set counts as 2
    // channels.
    return std::popcount(arrangement);
}

} // namespace

// channels starts at the largest output count, at least 1, until setBusArrangements picks a
// configuration.
IPlugVST3::IPlugVST3(std::unique_ptr<Plugin> ownedPlugin)
    : core(std::move(ownedPlugin), *this), plugin(&core.GetPlugin()),
      channels(std::max(1, plugin->MaxNOutputChannels()))
{
    // TakeAutomation stops appending at capacity, so reserving here keeps the audio thread from
    // allocating; at least NParams changes fit in one block.
    automation.reserve(static_cast<size_t>(plugin->NParams()));
}

IPlugVST3::~IPlugVST3() = default;

// The base initialize runs before the host is queried. When the context has no IHostApplication,
// or getName fails, Initialise receives an empty host name.
vst3::tresult IPlugVST3::initialize(vst3::FUnknown* context)
{
    const MainThreadEntry entry(*plugin);
    SingleComponentEffect::initialize(context);
    std::string hostName;
    if (auto host = vst3::IPtr<vst3::IHostApplication>::Query(context))
    {
        vst3::String128 name{};
        if (host->getName(name) == vst3::kResultOk)
            hostName = vst3::String128ToUtf8(name);
    }
    // A context without an IRunLoop hands the core null here, the same value terminate passes.
    core.RunTimersOn(vst3::IPtr<vst3::IRunLoop>::Query(context).get());
    plugin->Initialise(hostName);
    return vst3::kResultOk;
}

// Timers stop before the base terminate, so none fires into a terminated component.
vst3::tresult IPlugVST3::terminate()
{
    const MainThreadEntry entry(*plugin);
    core.RunTimersOn(nullptr);
    return SingleComponentEffect::terminate();
}

// Activation clears the delay lines so the input of an earlier run is not replayed when bypassed;
// deactivation changes nothing.
vst3::tresult IPlugVST3::setActive(vst3::TBool state)
{
    const MainThreadEntry entry(*plugin);
    if (state)
        bypassDelay.Clear();
    return vst3::kResultOk;
}

// Writes the plug-in's chunk followed by one 32-bit bypass word, 1 or 0. A short or failed write
// fails the call.
vst3::tresult IPlugVST3::getState(vst3::IBStream* state)
{
    const MainThreadEntry entry(*plugin);
    if (state == nullptr)
        return vst3::kInvalidArgument;
    IByteChunk chunk;
    if (!plugin->WriteStateChunk(chunk))
        return vst3::kResultFalse;
    chunk.PutInt32(IsBypassed() ? 1 : 0);
    vst3::int32 written = 0;
    if (state->write(chunk.GetData(), chunk.Size(), &written) != vst3::kResultOk || written != chunk.Size())
        return vst3::kResultFalse;
    return vst3::kResultOk;
}

// Reads the host's stream to its end, lets the core apply the plug-in's part, and takes the bypass
// word behind it.
vst3::tresult IPlugVST3::setState(vst3::IBStream* state)
{
    const MainThreadEntry entry(*plugin);
    if (state == nullptr)
        return vst3::kInvalidArgument;
    // Positions are counted from where our bytes begin in the host's stream.
    vst3::int64 start = 0;
    // When tell fails, positions count from 0.
    if (state->tell(&start) != vst3::kResultOk)
        start = 0;

    IByteChunk chunk;
    vst3::uint8 buffer[4096];
    for (;;)
    {
        vst3::int32 read = 0;
        if (state->read(buffer, sizeof buffer, &read) != vst3::kResultOk || read <= 0)
            break;
        // Written as a subtraction so the sum cannot overflow: the call fails once the bytes
        // gathered so far plus this read exceed kMaxStateBytes. A stream of exactly that length
        // still passes.
        if (chunk.Size() > kMaxStateBytes - read)
            return vst3::kResultFalse;
        chunk.PutBytes(buffer, read);
    }

    // The bypass word follows the plug-in's state; a state without it, or
    // one the plug-in refuses, changes nothing, the bypass included.
    constexpr int kBypassWordBytes = 4;
    // end is the position behind the plug-in's bytes; negative means the state was refused.
    const int end = core.ReadHostState(chunk, 0, kBypassWordBytes);
    if (end < 0)
        return vst3::kResultFalse;
    // Hosts write 0 and 1; any other word a host wrote meant on.
    int32_t bypassWord = 0;
    chunk.GetInt32(bypassWord, end);
    bypass.store(bypassWord != 0 ? 1.0 : 0.0);
    // The host's stream continues behind our bytes.
    state->seek(start + end + kBypassWordBytes, vst3::IBStream::kSeekSet, nullptr);
    return vst3::kResultOk;
}

// Accepts exactly one input bus and one output bus. Their channel counts must equal a listed
// ChannelIO pair: mono in, stereo out passes only if {1, 2} is listed.
vst3::tresult IPlugVST3::setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                            vst3::SpeakerArrangement* outputs, vst3::int32 numOuts)
{
    const MainThreadEntry entry(*plugin);
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr)
        return vst3::kResultFalse;
    const ChannelIO wanted{ChannelCount(inputs[0]), ChannelCount(outputs[0])};
    const auto& configurations = plugin->GetChannelIO();
    if (std::find(configurations.begin(), configurations.end(), wanted) == configurations.end())
        return vst3::kResultFalse;
    // Later limits the outputs that process renders to and the channels the bypass delay handles.
    channels = wanted.outputs;
    return vst3::kResultTrue;
}

vst3::tresult IPlugVST3::canProcessSampleSize(vst3::int32 symbolicSampleSize)
{
    // Only 64-bit samples; process and setupProcessing refuse anything else.
    return symbolicSampleSize == vst3::kSample64 ? vst3::kResultTrue : vst3::kResultFalse;
}

vst3::uint32 IPlugVST3::getLatencySamples()
{
    const MainThreadEntry entry(*plugin);
    // A negative latency is reported as 0.
    return static_cast<vst3::uint32>(std::max(0, plugin->GetLatency()));
}

vst3::uint32 IPlugVST3::getTailSamples()
{
    return static_cast<vst3::uint32>(std::max(0, plugin->GetTailSize()));
}

vst3::tresult IPlugVST3::setupProcessing(vst3::ProcessSetup& setup)
{
    const MainThreadEntry entry(*plugin);
    // The negated comparison also catches a NaN sample rate, which fails every comparison.
    if (setup.symbolicSampleSize != vst3::kSample64 || setup.maxSamplesPerBlock <= 0 ||
        !(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate))
        return vst3::kInvalidArgument;
    // The core and the delay lines are sized for the larger channel side, so Push and Pull stay
    // within lines for any accepted arrangement.
    const int maxChannels = std::max(plugin->MaxNInputChannels(), plugin->MaxNOutputChannels());
    if (!core.SetUpProcessing(setup.sampleRate, maxChannels, setup.maxSamplesPerBlock))
        return vst3::kResultFalse;
    bypassDelay.Prepare(maxChannels, setup.maxSamplesPerBlock);
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3::setProcessing(vst3::TBool state)
{
    // Stopping resets the DSP only once processing was prepared; starting does nothing.
    if (!state && plugin->IsProcessingPrepared())
        plugin->ResetDsp();
    return vst3::kResultOk;
}

// Runs at the start of every block, so changes never carry over.
void IPlugVST3::TakeAutomation(vst3::IParameterChanges* changes)
{
    automation.clear();
    if (changes == nullptr)
        return;
    for (vst3::int32 i = 0; i < changes->getParameterCount(); ++i)
    {
        vst3::IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr || queue->getPointCount() <= 0)
            continue;
        // Changes take effect before the block, so only the last value counts.
        vst3::int32 offset = 0;
        vst3::ParamValue value = 0.0;
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != vst3::kResultOk)
            continue;
        const vst3::ParamID id = queue->getParameterId();
        // The bypass is stored at once; process reads IsBypassed after this call, so a bypass
        // change in this block applies to this block.
        if (id == kBypassParamId)
            bypass.store(Clamp01(value));
        else if (ParamForId(id) != nullptr && automation.size() < automation.capacity())
            automation.push_back({static_cast<int>(id), value, offset});
    }
}

// Checks run in a fixed order. First the sample size and frame count, then whether the core is set
// up, then the core's slice limit. Automation is taken only after these checks pass.
vst3::tresult IPlugVST3::process(vst3::ProcessData& data)
{
    const int frames = data.numSamples;
    if (data.symbolicSampleSize != vst3::kSample64 || frames < 0)
        return vst3::kInvalidArgument;
    const vst3::AudioBusBuffers* in = data.numInputs > 0 ? data.inputs : nullptr;
    vst3::AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    double* const* inputs = in != nullptr ? in->channelBuffers64 : nullptr;
    double* const* outputs = out != nullptr ? out->channelBuffers64 : nullptr;
    const int inputChannels = in != nullptr ? in->numChannels : 0;
    const int outputChannels = outputs != nullptr ? out->numChannels : 0;
    // Only the outputs of the chosen arrangement are rendered, even if the host's bus has more
    // channels.
    const int connected = out != nullptr ? std::min(out->numChannels, channels) : 0;
    // Nothing runs unless the host's last set-up was taken, not even a block
    // that only carries changes; the outputs are silent.
    if (!core.IsSetUp())
    {
        // Rendered without automation, this call only writes the silent outputs.
        core.Render(inputs, inputChannels, outputs, outputChannels, frames, connected,
                    WrapperCore::OutputMode::kReplace);
        return vst3::kNotInitialized;
    }
    if (frames > core.MaxSliceFrames())
        return vst3::kInvalidArgument;
    TakeAutomation(data.inputParameterChanges);
    if (out != nullptr)
        out->silenceFlags = 0;

    // While bypassed the plug-in still runs, its output discarded, so its
    // automation and state follow the host and coming back is seamless.
    const bool bypassed = IsBypassed();
    // Render calls the lambda with copies of the input before it is overwritten. This fills the
    // delay lines whether bypassed or not.
    core.Render(inputs, inputChannels, outputs, outputChannels, frames, connected,
                bypassed ? WrapperCore::OutputMode::kDiscard : WrapperCore::OutputMode::kReplace, automation,
                [this](double* const* inputCopies, int part) { bypassDelay.Push(inputCopies, channels, part); });
    if (bypassed && outputs != nullptr)
        bypassDelay.Pull(outputs, std::min(outputChannels, channels), frames, plugin->GetLatency());
    return vst3::kResultOk;
}

IParam* IPlugVST3::ParamForId(vst3::ParamID id)
{
    // Ids below NParams name the parameter of the same index. kBypassParamId and any larger id
    // give null.
    return id < static_cast<vst3::ParamID>(plugin->NParams()) ? plugin->GetParam(static_cast<int>(id))
                                                              : nullptr;
}

vst3::int32 IPlugVST3::getParameterCount()
{
    // One more for the bypass, which sits at index 0, so plug-in parameter i is at index i + 1.
    return plugin->NParams() + 1;
}

vst3::tresult IPlugVST3::getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= getParameterCount())
        return vst3::kInvalidArgument;
    info = {};
    info.unitId = vst3::kRootUnitId;
    if (paramIndex == 0)
    {
        info.id = kBypassParamId;
        vst3::CopyToString128("Bypass", info.title);
        info.stepCount = 1;
        info.defaultNormalizedValue = 0.0;
        // A list with stepCount 1 shows the bypass as a two-entry off/on switch.
        info.flags =
            vst3::ParameterInfo::kCanAutomate | vst3::ParameterInfo::kIsBypass | vst3::ParameterInfo::kIsList;
        return vst3::kResultOk;
    }
    const IParam& param = *plugin->GetParam(paramIndex - 1);
    // Index 3 yields id 2, the id that ParamForId maps back to parameter 2.
    info.id = static_cast<vst3::ParamID>(paramIndex - 1);
    vst3::CopyToString128(param.GetName(), info.title);
    vst3::CopyToString128(param.GetLabel(), info.units);
    info.stepCount = core.StepCount(paramIndex - 1);
    info.defaultNormalizedValue = Clamp01(param.GetDefaultNormalized());
    info.flags = (param.GetCanAutomate() ? vst3::ParameterInfo::kCanAutomate : 0) |
                 (param.Type() == IParam::kTypeEnum ? vst3::ParameterInfo::kIsList : 0);
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3::getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                               vst3::String128 string)
{
    if (id == kBypassParamId)
    {
        // The 0.5 threshold is the same one IsBypassed uses.
        vst3::CopyToString128(valueNormalized >= 0.5 ? "on" : "off", string);
        return vst3::kResultOk;
    }
    if (ParamForId(id) == nullptr)
        return vst3::kInvalidArgument;
    vst3::CopyToString128(core.ValueText(static_cast<int>(id), valueNormalized), string);
    return vst3::kResultOk;
}

vst3::tresult IPlugVST3::getParamValueByString(vst3::ParamID id, const vst3::TChar* string,
                                               vst3::ParamValue& valueNormalized)
{
    if (!IsKnownId(id) || string == nullptr)
        return vst3::kInvalidArgument;
    const std::string text = vst3::TCharToUtf8(string);
    if (id == kBypassParamId)
    {
        // Only the exact lower-case words written by getParamStringByValue are accepted.
        if (text != "off" && text != "on")
            return vst3::kResultFalse;
        valueNormalized = text == "on" ? 1.0 : 0.0;
        return vst3::kResultOk;
    }
    // Text the core cannot parse answers kResultFalse and leaves valueNormalized untouched.
    const auto normalized = core.NormalizedFromText(static_cast<int>(id), text);
    if (!normalized)
        return vst3::kResultFalse;
    valueNormalized = *normalized;
    return vst3::kResultOk;
}

vst3::ParamValue IPlugVST3::normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized)
{
    if (const IParam* param = ParamForId(id))
        return param->Constrain(param->FromNormalized(Clamp01(valueNormalized)));
    // Bypass and unknown ids convert to 0 or 1 at the 0.5 threshold.
    return valueNormalized >= 0.5 ? 1.0 : 0.0;
}

vst3::ParamValue IPlugVST3::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue)
{
    if (const IParam* param = ParamForId(id))
        return param->ToNormalized(plainValue);
    // Bypass and unknown ids clamp to [0, 1], so a plain value of 0.3 stays 0.3.
    return Clamp01(plainValue);
}

vst3::ParamValue IPlugVST3::getParamNormalized(vst3::ParamID id)
{
    if (const IParam* param = ParamForId(id))
        return param->GetNormalized();
    // Unknown ids read as 0.
    return id == kBypassParamId ? bypass.load() : 0.0;
}

vst3::tresult IPlugVST3::setParamNormalized(vst3::ParamID id, vst3::ParamValue value)
{
    const MainThreadEntry entry(*plugin);
    if (id == kBypassParamId)
    {
        // The next process call reads the new value, with no block needed to carry it.
        bypass.store(Clamp01(value));
        return vst3::kResultOk;
    }
    IParam* param = ParamForId(id);
    if (param == nullptr)
        return vst3::kInvalidArgument;
    // The host's own view of the value; the processing follows when the host
    // delivers the change with a block.
    param->SetNormalized(value);
    // The editor receives the stored value, which may differ from value after SetNormalized.
    plugin->SendParamValueToEditor(static_cast<int>(id), param->GetNormalized(), true);
    return vst3::kResultOk;
}

vst3::IPlugView* IPlugVST3::createView(vst3::FIDString name)
{
    const MainThreadEntry entry(*plugin);
    // Only the exact editor view name gets a view, and only when the configuration enables an
    // editor.
    if (name == nullptr || std::string_view(name) != vst3::kEditorViewName || !plugin->GetConfig().hasEditor)
        return nullptr;
    // The view shares a reference to this object, keeping it alive while the view exists.
    return new IPlugVST3View(*static_cast<vst3::IComponent*>(this), core, plugin->GetConfig().hostResize);
}

void IPlugVST3::BeginParamEditByPlugin(int paramIdx)
{
    // Without a component handler, the edit is not passed on.
    if (vst3::IComponentHandler* handler = ComponentHandler())
        handler->beginEdit(static_cast<vst3::ParamID>(paramIdx));
}

void IPlugVST3::EndParamEditByPlugin(int paramIdx)
{
    if (vst3::IComponentHandler* handler = ComponentHandler())
        handler->endEdit(static_cast<vst3::ParamID>(paramIdx));
}

void IPlugVST3::ParamChangedByPlugin(int paramIdx, double normalized)
{
    if (vst3::IComponentHandler* handler = ComponentHandler())
    {
        // A single change from the plug-in becomes one complete edit gesture for the host, under
        // the same index-as-id scheme.
        handler->beginEdit(static_cast<vst3::ParamID>(paramIdx));
        handler->performEdit(static_cast<vst3::ParamID>(paramIdx), normalized);
        handler->endEdit(static_cast<vst3::ParamID>(paramIdx));
    }
}

void IPlugVST3::LatencyChanged(int /*samples*/)
{
    // The count is not forwarded; a host responding to kLatencyChanged reads it through
    // getLatencySamples.
    if (vst3::IComponentHandler* handler = ComponentHandler())
        handler->restartComponent(vst3::kLatencyChanged);
}

} // namespace iplug
