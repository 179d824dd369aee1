/*
 * Connects one Plugin to a VST2 host. The constructor fills the AEffect record with static entry
 * points and points its object field back at this instance, so every host call first goes through
 * InstanceOf to find the instance. Dispatcher screens opcodes and wraps the main-thread ones in a
 * MainThreadEntry. Dispatch then routes each opcode to a program, parameter, editor, processing
 * set-up or chunk handler, and most of those hand on to WrapperCore. Audio calls reach Render with
 * the connected channel count. Chunks are built and parsed in the single hostChunk buffer behind
 * an 8-byte magic-and-version header, and the plug-in's notices return to the host through
 * CallHost.
 */
#include "platform/iplug/IPlugVST2.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/iplug/HostValues.h"
#include "platform/iplug/MainThreadEntry.h"
#include "platform/vst2/AEffectOpcodes.h"
#include "platform/webview/WebView.h"

namespace iplug {
namespace {

// major.minor.patch packed as major << 16 | minor << 8 | patch, in the
// decimal form VST2 hosts show: major * 10000 + minor * 100 + patch.
vst2::VstInt32 DecimalVersion(int32_t packed)
{
    // Worked example: a packed value of 0x00010203 gives 1 * 10000 + 2 * 100 + 3 = 10203.
    return (packed >> 16 & 0xFFFF) * 10000 + (packed >> 8 & 0xFF) * 100 + (packed & 0xFF);
}

// Builds the flags the host reads once from the effect record. Mono support is claimed when any
// channel configuration has exactly one input, and a plugType of 1 adds effFlagsIsSynth.
vst2::VstInt32 EffectFlags(const IPluginBase& plugin)
{
    const Config& config = plugin.GetConfig();
    const auto& configurations = plugin.GetChannelIO();
    const bool monoInput = std::any_of(configurations.begin(), configurations.end(),
                                       [](const ChannelIO& io) { return io.inputs == 1; });
    return (config.hasEditor ? vst2::effFlagsHasEditor : 0) | (monoInput ? vst2::effFlagsCanMono : 0) |
           vst2::effFlagsCanReplacing | (config.doesStateChunks ? vst2::effFlagsProgramChunks : 0) |
           vst2::effFlagsCanDoubleReplacing | (config.plugType == 1 ? vst2::effFlagsIsSynth : 0);
}

// The opcodes hosts send only from their main thread: opening, set-up,
// suspend and resume, programs, editor, idle and state.
bool IsMainThreadOpcode(vst2::VstInt32 opcode)
{
    // Any opcode not listed here, effClose included, runs without a MainThreadEntry.
    switch (opcode)
    {
    case vst2::effOpen:
    case vst2::effSetProgram:
    case vst2::effSetSampleRate:
    case vst2::effSetBlockSize:
    case vst2::effMainsChanged:
    case vst2::effEditGetRect:
    case vst2::effEditOpen:
    case vst2::effEditClose:
    case vst2::effEditIdle:
    case vst2::effIdle:
    case vst2::effSetSpeakerArrangement:
    case vst2::effGetChunk:
    case vst2::effSetChunk:
        return true;
    default:
        return false;
    }
}

// The object field is this instance from construction on and null after destruction, so a late
// host call finds no instance and does nothing.
IPlugVST2* InstanceOf(vst2::AEffect* effect)
{
    return effect != nullptr ? static_cast<IPlugVST2*>(effect->object) : nullptr;
}

} // namespace

// The initialisers rely on declaration order: core is declared before plugin, which is read from
// it, and sampleRate and channels are declared after plugin, whose values they copy. The host
// callback arrives through the plug-in's InstanceInfo.
IPlugVST2::IPlugVST2(std::unique_ptr<Plugin> ownedPlugin)
    : core(std::move(ownedPlugin), *this), plugin(&core.GetPlugin()),
      hostCallback(reinterpret_cast<vst2::audioMasterCallback>(plugin->GetInstanceInfo().hostCallback)),
      sampleRate(plugin->GetSampleRate()), channels(plugin->MaxNOutputChannels())
{
    const Config& config = plugin->GetConfig();
    effect.magic = vst2::kEffectMagic;
    effect.dispatcher = Dispatcher;
    effect.process = Process;
    effect.setParameter = SetParameter;
    effect.getParameter = GetParameter;
    effect.numPrograms = plugin->NPresets();
    effect.numParams = plugin->NParams();
    effect.numInputs = plugin->MaxNInputChannels();
    effect.numOutputs = plugin->MaxNOutputChannels();
    effect.flags = EffectFlags(*plugin);
    effect.initialDelay = plugin->GetLatency();
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.uniqueID = config.uniqueId;
    effect.version = DecimalVersion(config.vendorVersion);
    effect.processReplacing = ProcessReplacing;
    effect.processDoubleReplacing = ProcessDoubleReplacing;

}

IPlugVST2::~IPlugVST2()
{
    effect.object = nullptr;
}

vst2::VstIntPtr IPlugVST2::CallHost(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                    void* ptr, float opt)
{
    return hostCallback != nullptr ? hostCallback(&effect, opcode, index, value, ptr, opt) : 0;
}

// Null effects and opcodes outside 0..kLastKnownOpcode return 0 before any member is touched. For
// the main-thread opcodes, the entry object lives for the whole of Dispatch, so CanCallHostNow
// holds inside those handlers.
vst2::VstIntPtr IPlugVST2::Dispatcher(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                      vst2::VstIntPtr value, void* ptr, float opt)
{
    IPlugVST2* instance = InstanceOf(effect);
    if (instance == nullptr || opcode < 0 || opcode > vst2::kLastKnownOpcode)
        return 0;
    if (!IsMainThreadOpcode(opcode))
        return instance->Dispatch(opcode, index, value, ptr, opt);
    const MainThreadEntry entry(*instance->plugin);
    return instance->Dispatch(opcode, index, value, ptr, opt);
}

vst2::VstIntPtr IPlugVST2::Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                    void* ptr, float opt)
{
    const Config& config = plugin->GetConfig();
    switch (opcode)
    {
    // A repeated effOpen only reruns the reset pass (see Open).
    case vst2::effOpen:
        Open();
        return 0;
    // The instance deletes itself here, so nothing may touch a member after this line; the 1
    // returned is a constant.
    case vst2::effClose:
        delete this;
        return 1;
    // The page is updated only when both the index is accepted and the preset restores.
    case vst2::effSetProgram:
        // A restored program reaches the page as a restored chunk does.
        if (plugin->SetCurrentPresetIdx(static_cast<int>(value)) && plugin->RestorePreset(static_cast<int>(value)))
            plugin->SendAllParamValuesToEditor();
        return 0;
    case vst2::effGetProgram:
        return plugin->GetCurrentPresetIdx();
    case vst2::effGetProgramName:
        if (plugin->NPresets() == 0)
            return 0;
        CopyToHostBuffer(ptr, plugin->GetPreset(plugin->GetCurrentPresetIdx()).name, vst2::kVstMaxProgNameLen);
        return 1;
    case vst2::effGetProgramNameIndexed:
        if (index < 0 || index >= plugin->NPresets())
            return 0;
        CopyToHostBuffer(ptr, plugin->GetPreset(index).name, vst2::kVstMaxProgNameLen);
        return 1;
    case vst2::effGetParamLabel:
    case vst2::effGetParamDisplay:
    case vst2::effGetParamName:
        return ParamText(opcode, index, static_cast<char*>(ptr)) ? 1 : 0;
    // The test !(opt > 0) also rejects NaN, and isfinite rejects infinity. The last block size is
    // kept so a rate change alone can set up processing again.
    case vst2::effSetSampleRate:
        if (!(opt > 0.0f) || !std::isfinite(opt))
            return 0;
        return SetUpProcessing(opt, maxBlockSize) ? 1 : 0;
    // Worked example: a host block of 100000 frames is passed on as kMaxBlockSize, 65536. The rate
    // kept from before is reused.
    case vst2::effSetBlockSize:
        if (value <= 0)
            return 0;
        return SetUpProcessing(sampleRate, static_cast<int>(std::min<vst2::VstIntPtr>(value, kMaxBlockSize))) ? 1 : 0;
    case vst2::effMainsChanged:
        // Switching off stops processing: the plug-in starts afresh from
        // there. Switching on finds it ready.
        if (value == 0 && plugin->IsProcessingPrepared())
            plugin->ResetDsp();
        return 1;
    // The host passes an ERect** and receives a pointer to editorRect, which lives as long as the
    // instance.
    case vst2::effEditGetRect:
        if (ptr == nullptr)
            return 0;
        *static_cast<vst2::ERect**>(ptr) = EditorRect();
        return 1;
    case vst2::effEditOpen:
        return OpenEditor(ptr) ? 1 : 0;
    case vst2::effEditClose:
        core.CloseEditor();
        return 1;
    case vst2::effEditIdle:
    case vst2::effIdle:
        // The host's main-thread idle calls are what wakes the timers here.
        core.WakeTimers();
        return 1;
    // In this opcode the value argument carries the input arrangement and ptr carries the output
    // one.
    case vst2::effSetSpeakerArrangement:
        return SetSpeakerArrangement(reinterpret_cast<const vst2::VstSpeakerArrangement*>(value),
                                     static_cast<const vst2::VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    // An index of 0 asks for the whole bank; any other index asks for the current program only.
    case vst2::effGetChunk:
        return GetChunk(index == 0, static_cast<void**>(ptr));
    case vst2::effSetChunk:
        return SetChunk(index == 0, ptr, value);
    // The index is checked first, so GetParam is never called with an out-of-range index.
    case vst2::effCanBeAutomated:
        return index >= 0 && index < plugin->NParams() && plugin->GetParam(index)->GetCanAutomate() ? 1 : 0;
    case vst2::effGetPlugCategory:
        return config.plugType == 1 ? vst2::kPlugCategSynth : vst2::kPlugCategEffect;
    case vst2::effGetEffectName:
        CopyToHostBuffer(ptr, config.pluginName, vst2::kVstMaxEffectNameLen);
        return 1;
    case vst2::effGetVendorString:
        CopyToHostBuffer(ptr, config.mfrName, vst2::kVstMaxVendorStrLen);
        return 1;
    case vst2::effGetProductString:
        CopyToHostBuffer(ptr, config.productName, vst2::kVstMaxProductStrLen);
        return 1;
    case vst2::effGetVendorVersion:
        return DecimalVersion(config.vendorVersion);
    case vst2::effGetTailSize:
        return plugin->GetTailSize();
    case vst2::effGetParameterProperties:
        return ptr != nullptr && ParameterProperties(index, *static_cast<vst2::VstParameterProperties*>(ptr)) ? 1 : 0;
    case vst2::effString2Parameter:
        return SetParameterFromText(index, static_cast<const char*>(ptr)) ? 1 : 0;
    // Here index carries the question and value carries the parameter index.
    case vst2::effVendorSpecific:
        return VendorSpecific(index, value, ptr, opt);
    case vst2::effGetVstVersion:
        return vst2::kVstVersion;
    default:
        return 0;
    }
}

// Only the first effOpen asks the host who it is and initialises the plug-in.
void IPlugVST2::Open()
{
    if (hostIdentified)
    {
        plugin->OnParamReset(kSourceReset);
        return;
    }
    // The buffer starts zeroed and its length is bounded by strnlen, so a product string without a
    // terminator is cut at the buffer's size.
    char product[vst2::kVstMaxProductStrLen] = {};
    CallHost(vst2::audioMasterGetProductString, 0, 0, product);
    const auto version = static_cast<int>(CallHost(vst2::audioMasterGetVendorVersion));
    hostIdentified = true;
    plugin->Initialise(std::string_view(product, strnlen(product, sizeof product)), version);
    // The idle timer runs whether or not the editor is open: the host's idle
    // calls wake it.
    CallHost(vst2::audioMasterNeedIdle);
}

// The rate and block size are stored even when the core refuses them, so a later effSetSampleRate
// or effSetBlockSize pairs its new value with the other one last given. The core is sized for the
// larger of the input and output counts.
bool IPlugVST2::SetUpProcessing(double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;
    return core.SetUpProcessing(rate, std::max(effect.numInputs, effect.numOutputs), blockSize);
}

// Only an exact input/output pair from the plug-in's channel configurations is accepted. Its
// output count becomes channels, which Render uses for both input and output buffers.
bool IPlugVST2::SetSpeakerArrangement(const vst2::VstSpeakerArrangement* inputs,
                                      const vst2::VstSpeakerArrangement* outputs)
{
    if (inputs == nullptr || outputs == nullptr)
        return false;
    const ChannelIO wanted{inputs->numChannels, outputs->numChannels};
    const auto& configurations = plugin->GetChannelIO();
    if (std::find(configurations.begin(), configurations.end(), wanted) == configurations.end())
        return false;
    channels = wanted.outputs;
    return true;
}

// The host's parent pointer is taken as a WebViewFactory. When the editor resizes, it asks the
// host to resize the window through audioMasterSizeWindow.
bool IPlugVST2::OpenEditor(void* parent)
{
    if (parent == nullptr)
        return false;
    return core.OpenEditor(*static_cast<webview::WebViewFactory*>(parent), [this](int width, int height) {
        CallHost(vst2::audioMasterSizeWindow, width, height);
    });
}

// ERect holds 16-bit fields, so sizes are clamped into 0..INT16_MAX; for example, a width of 40000
// is reported as 32767. Top and left stay 0.
vst2::ERect* IPlugVST2::EditorRect()
{
    editorRect = {};
    editorRect.bottom = static_cast<int16_t>(std::clamp(plugin->GetEditorHeight(), 0, INT16_MAX));
    editorRect.right = static_cast<int16_t>(std::clamp(plugin->GetEditorWidth(), 0, INT16_MAX));
    return &editorRect;
}

bool IPlugVST2::ParamText(vst2::VstInt32 opcode, int paramIdx, char* buffer)
{
    if (paramIdx < 0 || paramIdx >= plugin->NParams())
        return false;
    const IParam& param = *plugin->GetParam(paramIdx);
    // effGetParamDisplay falls to the last branch: the display text of the parameter's current
    // value.
    if (opcode == vst2::effGetParamName)
        CopyToHostBuffer(buffer, param.GetName(), vst2::kVstMaxParamStrLen);
    else if (opcode == vst2::effGetParamLabel)
        CopyToHostBuffer(buffer, param.GetLabel(), vst2::kVstMaxParamStrLen);
    else
        CopyToHostBuffer(buffer, param.GetDisplayText(param.Value()), vst2::kVstMaxParamStrLen);
    return true;
}

// Stepped parameters report an integer range whose minimum stays 0 from the zeroed record, with
// steps as the maximum. Bool parameters are also flagged as switches.
bool IPlugVST2::ParameterProperties(int paramIdx, vst2::VstParameterProperties& properties)
{
    if (!core.IsParam(paramIdx))
        return false;
    const IParam& param = *plugin->GetParam(paramIdx);
    properties = {};
    CopyToHostBuffer(properties.label, param.GetName(), vst2::kVstMaxLabelLen);
    if (const int steps = core.StepCount(paramIdx); steps > 0)
    {
        properties.flags = vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep |
                           (param.Type() == IParam::kTypeBool ? vst2::kVstParameterIsSwitch : 0);
        properties.maxInteger = steps;
        properties.stepInteger = 1;
        properties.largeStepInteger = 1;
        return true;
    }
    // A continuous parameter moves in its own steps, a tenth of its range
    // at a time for large ones.
    const double range = param.GetMax() - param.GetMin();
    properties.flags = vst2::kVstParameterUsesFloatStep;
    properties.stepFloat = static_cast<float>(range > 0.0 ? param.GetStep() / range : 0.0);
    properties.smallStepFloat = properties.stepFloat;
    properties.largeStepFloat = 0.1f;
    return true;
}

bool IPlugVST2::SetParameterFromText(int paramIdx, const char* text)
{
    if (!core.IsParam(paramIdx))
        return false;
    // Without a text the host asks whether texts are taken.
    if (text == nullptr)
        return true;
    // The value is set only when the text converts; the core decides whether it accepts the
    // change.
    const auto normalized = core.NormalizedFromText(paramIdx, text);
    return normalized && core.SetParameterFromHost(paramIdx, *normalized);
}

// Answers kVstExtensionAnswer on success and 0 otherwise. The host's buffer must hold
// kVstExtendedStrLen bytes, because results are written back into it.
vst2::VstIntPtr IPlugVST2::VendorSpecific(vst2::VstInt32 question, vst2::VstIntPtr paramIdx, void* ptr, float opt)
{
    if (ptr == nullptr || paramIdx < 0 || paramIdx >= plugin->NParams())
        return 0;
    auto* buffer = static_cast<char*>(ptr);
    const int index = static_cast<int>(paramIdx);
    if (question == vst2::effGetParamDisplay)
    {
        // Returns the text for the value in opt; the parameter itself is left unchanged.
        CopyToHostBuffer(buffer, core.ValueText(index, opt), vst2::kVstExtendedStrLen);
        return vst2::kVstExtensionAnswer;
    }
    if (question == vst2::effString2Parameter)
    {
        // The buffer's text is read up to kVstExtendedStrLen bytes and is then overwritten with
        // the normalised value as text.
        const auto normalized =
            core.NormalizedFromText(index, std::string_view(buffer, strnlen(buffer, vst2::kVstExtendedStrLen)));
        if (!normalized)
            return 0;
        // The shortest decimal that reads back the same, whatever the locale.
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, *normalized);
        CopyToHostBuffer(buffer, std::string_view(text, static_cast<size_t>(written.ptr - text)),
                         vst2::kVstExtendedStrLen);
        return vst2::kVstExtensionAnswer;
    }
    return 0;
}

// The chunk starts with magic and version. A bank then holds, for each preset in order, an int32
// name length, the name bytes, a filled byte, and the state only when that byte is non-zero. The
// pointer handed to the host is hostChunk's storage, which the next GetChunk or SetChunk clears
// and rewrites.
vst2::VstIntPtr IPlugVST2::GetChunk(bool bank, void** data)
{
    if (data == nullptr)
        return 0;
    hostChunk.Clear();
    hostChunk.PutInt32(kVst2ChunkMagic);
    hostChunk.PutInt32(kVst2ChunkVersion);
    if (bank)
    {
        // The live state is captured into the current slot first, so the saved bank matches what
        // the host hears.
        const int current = plugin->GetCurrentPresetIdx();
        if (current < plugin->NPresets())
            plugin->CapturePreset(current);
        for (int i = 0; i < plugin->NPresets(); ++i)
        {
            const Plugin::Preset& slot = plugin->GetPreset(i);
            hostChunk.PutInt32(static_cast<int32_t>(slot.name.size()));
            hostChunk.PutBytes(slot.name.data(), static_cast<int>(slot.name.size()));
            const uint8_t filled = slot.filled ? 1 : 0;
            hostChunk.PutBytes(&filled, 1);
            if (slot.filled)
                hostChunk.PutBytes(slot.state.GetData(), slot.state.Size());
        }
    }
    else if (!plugin->WriteStateChunk(hostChunk))
        return 0;
    *data = const_cast<uint8_t*>(hostChunk.GetData());
    return hostChunk.Size();
}

// Rejects negative or oversized lengths, and a null pointer with bytes. An empty chunk copies
// nothing.
vst2::VstIntPtr IPlugVST2::SetChunk(bool bank, const void* data, vst2::VstIntPtr size)
{
    if (size < 0 || size > INT32_MAX || (data == nullptr && size > 0))
        return 0;
    hostChunk.Clear();
    hostChunk.PutBytes(data, static_cast<int>(size));

    int32_t magic = 0;
    int32_t version = 0;
    int position = 0;
    // With the magic, the body starts at offset 8. Without it, version stays 0 and the bytes are
    // read from offset 0 as a headerless state. A magic whose version cannot be read leaves
    // position at -1.
    if (hostChunk.GetInt32(magic, 0) >= 0 && magic == kVst2ChunkMagic)
    {
        position = hostChunk.GetInt32(version, 4) >= 0 ? 8 : -1;
        if (position < 0)
            version = 0;
    }

    const int current = plugin->GetCurrentPresetIdx();
    // Only a bank request with a framed version at least kVst2ChunkVersion is read as a bank.
    // Every other chunk is read as a single state.
    if (bank && version >= kVst2ChunkVersion)
    {
        if (!ReadBank())
            return 0;
        // The bank's copy of the current slot becomes the live state, then the page gets every
        // value.
        if (current < plugin->NPresets())
            plugin->RestorePreset(current);
        plugin->SendAllParamValuesToEditor();
        return 1;
    }
    if (core.ReadHostState(hostChunk, position) < 0)
        return 0;
    // The current slot takes the newly read state, so a later bank save keeps it.
    if (current < plugin->NPresets())
        plugin->CapturePreset(current);
    return 1;
}

bool IPlugVST2::ReadBank()
{
    struct Slot
    {
        std::string name;
        bool filled = false;
        int statePosition = -1;
    };
    // One slot per preset the plug-in has; bytes after the last slot are ignored.
    std::vector<Slot> slots(static_cast<size_t>(plugin->NPresets()));
    int position = 8;
    for (Slot& slot : slots)
    {
        int32_t nameLength = 0;
        position = hostChunk.GetInt32(nameLength, position);
        // The name must fit in the bytes left after its length field, so a corrupt length fails
        // before assign reads past the end.
        if (position < 0 || nameLength < 0 || nameLength > hostChunk.Size() - position)
            return false;
        slot.name.assign(reinterpret_cast<const char*>(hostChunk.GetData()) + position,
                         static_cast<size_t>(nameLength));
        position += nameLength;
        uint8_t filled = 0;
        position = hostChunk.GetBytes(&filled, 1, position);
        if (position < 0)
            return false;
        slot.filled = filled != 0;
        if (!slot.filled)
            continue;
        slot.statePosition = position;
        // StateEnd steps over a filled slot's state without reading it into the plug-in.
        position = WrapperCore::StateEnd(hostChunk, position);
        if (position < 0)
            return false;
    }
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (!slots[i].filled)
            continue;
        if (core.ReadHostState(hostChunk, slots[i].statePosition) < 0)
            return false;
        plugin->CapturePreset(static_cast<int>(i));
    }
    // Names and filled marks are applied only after every state has read.
    for (size_t i = 0; i < slots.size(); ++i)
        plugin->NamePreset(static_cast<int>(i), std::move(slots[i].name), slots[i].filled);
    return true;
}

// Accumulate mode adds to the host's output buffers; the replacing entry points overwrite them.
void IPlugVST2::Process(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->Render(inputs, outputs, frames, WrapperCore::OutputMode::kAccumulate);
}

void IPlugVST2::ProcessReplacing(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->Render(inputs, outputs, frames, WrapperCore::OutputMode::kReplace);
}

void IPlugVST2::ProcessDoubleReplacing(vst2::AEffect* effect, double** inputs, double** outputs,
                                       vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->Render(inputs, outputs, frames, WrapperCore::OutputMode::kReplace);
}

template <typename Sample>
void IPlugVST2::Render(Sample** inputs, Sample** outputs, int frames, WrapperCore::OutputMode mode)
{
    // A host that connected one channel gets the mono chain on it.
    if (outputs == nullptr || frames <= 0)
        return;
    // The connected channel count, from the speaker arrangement or else the maximum outputs,
    // bounds both the input and output pointer arrays.
    core.Render(inputs, channels, outputs, channels, frames, channels, mode);
}

void IPlugVST2::SetParameter(vst2::AEffect* effect, vst2::VstInt32 index, float value)
{
    // The host's value goes to the core unchecked; the core decides whether it accepts the index
    // and value.
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->core.SetParameterFromHost(index, value);
}
float IPlugVST2::GetParameter(vst2::AEffect* effect, vst2::VstInt32 index)
{
    IPlugVST2* instance = InstanceOf(effect);
    // An out-of-range index reads as 0.
    if (instance == nullptr || index < 0 || index >= instance->plugin->NParams())
        return 0.0f;
    return static_cast<float>(instance->plugin->GetParam(index)->GetNormalized());
}

// A single change made by the plug-in is wrapped in begin and end edits, so the host records it as
// one gesture.
void IPlugVST2::ParamChangedByPlugin(int paramIdx, double normalized)
{
    CallHost(vst2::audioMasterBeginEdit, paramIdx);
    CallHost(vst2::audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalized));
    CallHost(vst2::audioMasterEndEdit, paramIdx);
}

void IPlugVST2::BeginParamEditByPlugin(int paramIdx)
{
    CallHost(vst2::audioMasterBeginEdit, paramIdx);
}

void IPlugVST2::EndParamEditByPlugin(int paramIdx)
{
    CallHost(vst2::audioMasterEndEdit, paramIdx);
}

void IPlugVST2::LatencyChanged(int samples)
{
    // The effect record is updated before audioMasterIOChanged, so a host that re-reads
    // initialDelay sees the new latency.
    effect.initialDelay = samples;
    CallHost(vst2::audioMasterIOChanged);
}

} // namespace iplug
