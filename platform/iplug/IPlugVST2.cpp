#include "platform/iplug/IPlugVST2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/vst2/AEffectOpcodes.h"
#include "platform/iplug/HostValues.h"

namespace iplug {
namespace {

// major.minor.patch packed as major << 16 | minor << 8 | patch, in the
// decimal form VST2 hosts show: major * 10000 + minor * 100 + patch.
vst2::VstInt32 DecimalVersion(int32_t packed)
{
    return (packed >> 16 & 0xFFFF) * 10000 + (packed >> 8 & 0xFF) * 100 + (packed & 0xFF);
}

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

IPlugVST2* InstanceOf(vst2::AEffect* effect)
{
    return effect != nullptr ? static_cast<IPlugVST2*>(effect->object) : nullptr;
}

} // namespace

IPlugVST2::IPlugVST2(std::unique_ptr<Plugin> ownedPlugin)
    : plugin(std::move(ownedPlugin)),
      hostCallback(reinterpret_cast<vst2::audioMasterCallback>(plugin->GetInstanceInfo().hostCallback)),
      sampleRate(plugin->GetSampleRate()), hostCalls(*plugin, *this)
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

    editorRect.bottom = static_cast<int16_t>(config.editorHeight);
    editorRect.right = static_cast<int16_t>(config.editorWidth);
    const size_t channels = static_cast<size_t>(std::max(effect.numInputs, effect.numOutputs));
    scratch.SetChannels(channels);
    plugin->SetHostNotifier(&hostCalls);
}

IPlugVST2::~IPlugVST2()
{
    plugin->SetHostNotifier(nullptr);
    effect.object = nullptr;
}

vst2::VstIntPtr IPlugVST2::CallHost(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                    void* ptr, float opt)
{
    return hostCallback != nullptr ? hostCallback(&effect, opcode, index, value, ptr, opt) : 0;
}

vst2::VstIntPtr IPlugVST2::Dispatcher(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                      vst2::VstIntPtr value, void* ptr, float opt)
{
    IPlugVST2* instance = InstanceOf(effect);
    if (instance == nullptr || opcode < 0 || opcode > vst2::kLastKnownOpcode)
        return 0;
    return instance->Dispatch(opcode, index, value, ptr, opt);
}

vst2::VstIntPtr IPlugVST2::Dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                    void* ptr, float opt)
{
    const Config& config = plugin->GetConfig();
    switch (opcode)
    {
    case vst2::effOpen:
        Open();
        return 0;
    case vst2::effClose:
        delete this;
        return 1;
    case vst2::effSetProgram:
        if (plugin->SetCurrentPresetIdx(static_cast<int>(value)))
            plugin->RestorePreset(static_cast<int>(value));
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
    case vst2::effSetSampleRate:
        if (!(opt > 0.0f) || !std::isfinite(opt))
            return 0;
        return SetUpProcessing(opt, maxBlockSize) ? 1 : 0;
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
    case vst2::effEditGetRect:
        if (ptr == nullptr)
            return 0;
        *static_cast<vst2::ERect**>(ptr) = &editorRect;
        return 1;
    case vst2::effGetChunk:
        return GetChunk(index == 0, static_cast<void**>(ptr));
    case vst2::effSetChunk:
        return SetChunk(index == 0, ptr, value);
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
        if (ptr == nullptr || index < 0 || index >= plugin->NParams())
            return 0;
        CopyToHostBuffer(static_cast<vst2::VstParameterProperties*>(ptr)->label, plugin->GetParam(index)->GetName(),
                         vst2::kVstMaxLabelLen);
        return 1;
    case vst2::effGetVstVersion:
        return vst2::kVstVersion;
    default:
        return 0;
    }
}

void IPlugVST2::Open()
{
    if (hostIdentified)
    {
        plugin->OnParamReset(kSourceReset);
        return;
    }
    char product[vst2::kVstMaxProductStrLen] = {};
    CallHost(vst2::audioMasterGetProductString, 0, 0, product);
    hostIdentified = true;
    plugin->Initialise(std::string_view(product, strnlen(product, sizeof product)));
}

bool IPlugVST2::SetUpProcessing(double rate, int blockSize)
{
    sampleRate = rate;
    if (blockSize != maxBlockSize)
    {
        maxBlockSize = blockSize;
        scratch.SetFrames(static_cast<size_t>(blockSize));
    }
    return plugin->PrepareProcessing(rate, blockSize);
}

bool IPlugVST2::ParamText(vst2::VstInt32 opcode, int paramIdx, char* buffer)
{
    if (paramIdx < 0 || paramIdx >= plugin->NParams())
        return false;
    const IParam& param = *plugin->GetParam(paramIdx);
    if (opcode == vst2::effGetParamName)
        CopyToHostBuffer(buffer, param.GetName(), vst2::kVstMaxParamStrLen);
    else if (opcode == vst2::effGetParamLabel)
        CopyToHostBuffer(buffer, param.GetLabel(), vst2::kVstMaxParamStrLen);
    else
        CopyToHostBuffer(buffer, param.GetDisplayText(param.Value()), vst2::kVstMaxParamStrLen);
    return true;
}

vst2::VstIntPtr IPlugVST2::GetChunk(bool bank, void** data)
{
    if (data == nullptr)
        return 0;
    hostChunk.Clear();
    hostChunk.PutInt32(kVst2ChunkMagic);
    hostChunk.PutInt32(kVst2ChunkVersion);
    if (bank)
    {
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

vst2::VstIntPtr IPlugVST2::SetChunk(bool bank, const void* data, vst2::VstIntPtr size)
{
    if (size < 0 || size > INT32_MAX || (data == nullptr && size > 0))
        return 0;
    hostChunk.Clear();
    hostChunk.PutBytes(data, static_cast<int>(size));

    int32_t magic = 0;
    int32_t version = 0;
    int position = 0;
    if (hostChunk.GetInt32(magic, 0) >= 0 && magic == kVst2ChunkMagic)
    {
        position = hostChunk.GetInt32(version, 4) >= 0 ? 8 : -1;
        if (position < 0)
            version = 0;
    }

    plugin->TakeStateReadFailure();
    bool read = false;
    const int current = plugin->GetCurrentPresetIdx();
    if (bank && version >= kVst2ChunkVersion)
    {
        read = ReadBank();
        if (read && current < plugin->NPresets())
            plugin->RestorePreset(current);
    }
    else
    {
        position = plugin->ReadStateChunk(hostChunk, position);
        // A length that points past the chunk's end has read nothing.
        read = position >= 0 && position <= hostChunk.Size();
        if (current < plugin->NPresets())
            plugin->CapturePreset(current);
    }
    const bool documentRejected = plugin->TakeStateReadFailure();
    plugin->SendAllParamValuesToEditor();
    return read && !documentRejected ? 1 : 0;
}

bool IPlugVST2::ReadBank()
{
    int position = 8;
    for (int i = 0; i < plugin->NPresets(); ++i)
    {
        int32_t nameLength = 0;
        position = hostChunk.GetInt32(nameLength, position);
        if (position < 0 || nameLength < 0 || nameLength > hostChunk.Size() - position)
            return false;
        std::string name(reinterpret_cast<const char*>(hostChunk.GetData()) + position,
                         static_cast<size_t>(nameLength));
        position += nameLength;
        uint8_t filled = 0;
        position = hostChunk.GetBytes(&filled, 1, position);
        if (position < 0)
            return false;
        plugin->NamePreset(i, std::move(name), filled != 0);
        if (filled == 0)
            continue;
        position = plugin->ReadStateChunk(hostChunk, position);
        if (position < 0 || position > hostChunk.Size())
            return false;
        plugin->CapturePreset(i);
    }
    return true;
}

void IPlugVST2::Process(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->ProcessSingle(inputs, outputs, frames, true);
}

void IPlugVST2::ProcessReplacing(vst2::AEffect* effect, float** inputs, float** outputs, vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->ProcessSingle(inputs, outputs, frames, false);
}

void IPlugVST2::ProcessDoubleReplacing(vst2::AEffect* effect, double** inputs, double** outputs,
                                       vst2::VstInt32 frames)
{
    if (IPlugVST2* instance = InstanceOf(effect))
        instance->ProcessDouble(inputs, outputs, frames);
}

template <typename Sample, typename Deliver>
void IPlugVST2::ProcessInParts(Sample* const* inputs, int frames, Deliver&& deliver)
{
    for (int done = 0; done < frames;)
    {
        const int part = std::min(maxBlockSize, frames - done);
        // The plug-in may work in place on its inputs, and a VST2 host may
        // pass the same buffers as inputs and outputs: it gets a copy.
        scratch.CopyInputs(inputs, effect.numInputs, done, part);
        deliver(done, part);
        done += part;
    }
}

void IPlugVST2::ProcessSingle(float** inputs, float** outputs, int frames, bool accumulate)
{
    if (outputs == nullptr || frames <= 0)
        return;
    if (maxBlockSize == 0)
    {
        // Not set up: nothing can run, so a replacing call leaves silence.
        for (int c = 0; c < effect.numOutputs && !accumulate; ++c)
            if (outputs[c] != nullptr)
                std::fill_n(outputs[c], frames, 0.0f);
        return;
    }
    ProcessInParts(inputs, frames, [&](int done, int part) {
        scratch.PointOutputsAtScratch();
        plugin->ProcessHostBlock(scratch.InputPointers(), scratch.OutputPointers(), part, effect.numOutputs);
        for (int c = 0; c < effect.numOutputs; ++c)
        {
            float* out = outputs[c];
            if (out == nullptr)
                continue;
            const double* result = scratch.Output(static_cast<size_t>(c));
            for (int k = 0; k < part; ++k)
                out[done + k] = static_cast<float>(accumulate ? out[done + k] + result[k] : result[k]);
        }
    });
}

void IPlugVST2::ProcessDouble(double** inputs, double** outputs, int frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    if (maxBlockSize == 0)
    {
        for (int c = 0; c < effect.numOutputs; ++c)
            if (outputs[c] != nullptr)
                std::fill_n(outputs[c], frames, 0.0);
        return;
    }
    ProcessInParts(inputs, frames, [&](int done, int part) {
        for (size_t c = 0; c < scratch.Channels(); ++c)
        {
            const bool hasOutput = static_cast<int>(c) < effect.numOutputs && outputs[c] != nullptr;
            scratch.PointOutput(c, hasOutput ? outputs[c] + done : nullptr);
        }
        plugin->ProcessHostBlock(scratch.InputPointers(), scratch.OutputPointers(), part, effect.numOutputs);
    });
}

void IPlugVST2::SetParameter(vst2::AEffect* effect, vst2::VstInt32 index, float value)
{
    IPlugVST2* instance = InstanceOf(effect);
    if (instance == nullptr || index < 0 || index >= instance->plugin->NParams())
        return;
    Plugin& plugin = *instance->plugin;
    plugin.GetParam(index)->SetNormalized(std::isnan(value) ? 0.0 : value);
    instance->hostCalls.QueueForEditor(index);
    plugin.OnParamChange(index, kSourceHost, -1);
}

float IPlugVST2::GetParameter(vst2::AEffect* effect, vst2::VstInt32 index)
{
    IPlugVST2* instance = InstanceOf(effect);
    if (instance == nullptr || index < 0 || index >= instance->plugin->NParams())
        return 0.0f;
    return static_cast<float>(instance->plugin->GetParam(index)->GetNormalized());
}

void IPlugVST2::ParamChangedByPlugin(int paramIdx, double normalized)
{
    CallHost(vst2::audioMasterBeginEdit, paramIdx);
    CallHost(vst2::audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalized));
    CallHost(vst2::audioMasterEndEdit, paramIdx);
}

void IPlugVST2::LatencyChanged(int samples)
{
    effect.initialDelay = samples;
    CallHost(vst2::audioMasterIOChanged);
}

} // namespace iplug
