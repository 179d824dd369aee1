/*
 * Makes a VST2 plug-in module serve as a VST3 one. LoadVst2Format finds the module's entry.
 * Vst2Format opens one effect through that entry to read its name, vendor, category and versions
 * for a bridge factory. Each Create from that factory wraps an effect in a Vst2Effect, which
 * answers VST3 calls through the effect's dispatcher and function pointers. Calls the plug-in
 * makes back arrive in HostCallback, which finds the wrapping instance through a locked map from
 * effect record to instance.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "host/BridgeFactory.h"
#include "host/BridgedEffect.h"
#include "host/HostError.h"
#include "host/ModuleFormat.h"
#include "platform/vst2/AEffectOpcodes.h"
#include "platform/vst3/Utf16.h"

namespace {

constexpr char kHostProductName[] = "vellumbra-host";

// Declared ahead because HostCallback needs it, while its body needs Vst2Effect, which is defined
// below.
void PassOnIOChange(vst2::AEffect* effect);

// The host's answers to what a VST2 plug-in asks; a new latency it announces
// is read from its record and passed on to the host's handler.
vst2::VstIntPtr HostCallback(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                             void* ptr, float)
{
    if (opcode == vst2::audioMasterGetProductString && ptr != nullptr)
    {
        // Copies at most kVstMaxProductStrLen - 1 bytes, filling the rest of that span with zeros
        // when the name is shorter.
        std::strncpy(static_cast<char*>(ptr), kHostProductName, vst2::kVstMaxProductStrLen - 1);
        return 1;
    }
    // Any other request gets 0. An IO change is passed on, and only reaches a handler once its
    // effect belongs to an instance (see Vst2Effect::Of).
    if (opcode != vst2::audioMasterIOChanged)
        return 0;
    PassOnIOChange(effect);
    return 1;
}

vst2::VstIntPtr Dispatch(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                         vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A text the plug-in writes into a buffer of `size` bytes.
std::string TextOf(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index, size_t size)
{
    // Zero-filled, so a plug-in that writes nothing gives an empty text. The copy below stops at
    // the first zero byte, or after `size` bytes when there is none.
    std::string buffer(size, '\0');
    Dispatch(effect, opcode, index, 0, buffer.data());
    return std::string(buffer.c_str(), strnlen(buffer.c_str(), size));
}

// One VST2 instance: its record, opened, closed with the bridge.
class Vst2Effect final : public BridgedEffect
{
public:
    // The base is given {1, 2} when the plug-in sets effFlagsCanMono, else {2}, plus the larger of
    // its input and output counts. Every parameter's value is read here as its default, and the
    // instance is registered last, so the host callback finds it only once it is fully built.
    explicit Vst2Effect(vst2::AEffect* effect)
        : BridgedEffect((effect->flags & vst2::effFlagsCanMono) != 0 ? std::vector<int>{1, 2} : std::vector<int>{2},
                        std::max(effect->numInputs, effect->numOutputs)),
          effect(effect)
    {
        for (int i = 0; i < effect->numParams; ++i)
            defaults.push_back(effect->getParameter(effect, i));
        const std::lock_guard lock(instancesMutex);
        instances[effect] = this;
    }

    // The instance whose record this is, or none while it is being opened.
    static Vst2Effect* Of(vst2::AEffect* effect)
    {
        // Answers null for a record that Vst2Format has opened but not yet wrapped, and for one
        // whose instance has already been destroyed.
        const std::lock_guard lock(instancesMutex);
        const auto found = instances.find(effect);
        return found != instances.end() ? found->second : nullptr;
    }
    using BridgedEffect::PassOnLatencyChange;

    vst3::tresult setActive(vst3::TBool state) override
    {
        // Value 1 switches the plug-in on and 0 off; its answer is ignored.
        Dispatch(effect, vst2::effMainsChanged, 0, state ? 1 : 0);
        return vst3::kResultOk;
    }
    vst3::tresult getState(vst3::IBStream* state) override
    {
        void* data = nullptr;
        // The plug-in hands out a pointer to its own chunk plus the chunk's size, and the bytes
        // are written straight from there. A null stream, an empty chunk, or a failed or short
        // write each give kResultFalse.
        const vst2::VstIntPtr size = Dispatch(effect, vst2::effGetChunk, 0, 0, &data);
        vst3::int32 written = 0;
        if (state == nullptr || size <= 0 || data == nullptr ||
            state->write(data, static_cast<vst3::int32>(size), &written) != vst3::kResultOk || written != size)
            return vst3::kResultFalse;
        return vst3::kResultOk;
    }
    vst3::tresult setState(vst3::IBStream* state) override
    {
        if (state == nullptr)
            return vst3::kInvalidArgument;
        // The whole stream is read first, because effSetChunk takes one buffer and its length.
        // Only an answer of 1 counts as success.
        const std::vector<vst3::uint8> bytes = ReadAll(state);
        const vst2::VstIntPtr read = Dispatch(effect, vst2::effSetChunk, 1, static_cast<vst2::VstIntPtr>(bytes.size()),
                                              const_cast<vst3::uint8*>(bytes.data()));
        return read == 1 ? vst3::kResultOk : vst3::kResultFalse;
    }
    // A negative initialDelay is reported as 0, as is a negative tail size below.
    vst3::uint32 getLatencySamples() override { return static_cast<vst3::uint32>(std::max(0, effect->initialDelay)); }
    vst3::uint32 getTailSamples() override
    {
        return static_cast<vst3::uint32>(std::max<vst2::VstIntPtr>(0, Dispatch(effect, vst2::effGetTailSize)));
    }

    vst3::int32 getParameterCount() override { return effect->numParams; }
    vst3::tresult getParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) override
    {
        if (index < 0 || index >= effect->numParams)
            return vst3::kInvalidArgument;
        info = {};
        // Parameter ids are the VST2 indices themselves, which the other parameter calls rely on
        // when they cast an id back to an index.
        info.id = static_cast<vst3::ParamID>(index);
        vst2::VstParameterProperties properties;
        // Uses the label from effGetParameterProperties when the plug-in answers 1. Otherwise it
        // falls back to the parameter name, cut at kVstMaxParamStrLen bytes.
        const std::string name = Dispatch(effect, vst2::effGetParameterProperties, index, 0, &properties) == 1
                                     ? std::string(properties.label, strnlen(properties.label, sizeof properties.label))
                                     : TextOf(effect, vst2::effGetParamName, index, vst2::kVstMaxParamStrLen);
        vst3::CopyToString128(name, info.title);
        vst3::CopyToString128(TextOf(effect, vst2::effGetParamLabel, index, vst2::kVstMaxParamStrLen), info.units);
        // The default is the value read when the instance was built, not one the plug-in declares.
        info.defaultNormalizedValue = defaults[static_cast<size_t>(index)];
        info.flags = Dispatch(effect, vst2::effCanBeAutomated, index) == 1 ? vst3::ParameterInfo::kCanAutomate : 0;
        return vst3::kResultOk;
    }
    // VST2 shows only the current value of a parameter.
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue value, vst3::String128 text) override
    {
        // Text is given only for the value the parameter holds now, compared as a float. Asking
        // for 0.5 while it sits at 0.25 gives kResultFalse, as does an id past the last parameter.
        if (id >= static_cast<vst3::ParamID>(effect->numParams) ||
            static_cast<float>(value) != effect->getParameter(effect, static_cast<vst2::VstInt32>(id)))
            return vst3::kResultFalse;
        vst3::CopyToString128(TextOf(effect, vst2::effGetParamDisplay, static_cast<vst2::VstInt32>(id),
                                     vst2::kVstMaxParamStrLen),
                              text);
        return vst3::kResultOk;
    }
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override
    {
        // Ids past the last parameter read as 0.0.
        return id < static_cast<vst3::ParamID>(effect->numParams)
                   ? effect->getParameter(effect, static_cast<vst2::VstInt32>(id))
                   : 0.0;
    }

protected:
    // The instance leaves the map before effClose, so an IO change announced while closing finds
    // no instance instead of this one being torn down.
    ~Vst2Effect() override
    {
        {
            const std::lock_guard lock(instancesMutex);
            instances.erase(effect);
        }
        Dispatch(effect, vst2::effClose);
    }

    // The sample rate goes as the float argument and the block size as the value. The result tells
    // whether the plug-in offers processDoubleReplacing, the only process call Render makes.
    bool SetUp(double sampleRate, int maxBlockSize) override
    {
        Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        Dispatch(effect, vst2::effSetBlockSize, 0, maxBlockSize);
        return (effect->flags & vst2::effFlagsCanDoubleReplacing) != 0;
    }
    // Out-of-range indices are ignored; the double is narrowed to float.
    void SetParameter(int index, double normalized) override
    {
        if (index >= 0 && index < effect->numParams)
            effect->setParameter(effect, index, static_cast<float>(normalized));
    }
    void Render(double** inputs, double** outputs, int, int frames) override
    {
        effect->processDoubleReplacing(effect, inputs, outputs, frames);
    }

private:
    // The host callback knows an instance only by its record. Locked, as a
    // host may make instances on more than one thread; never on the audio
    // thread, where no change is announced.
    static inline std::mutex instancesMutex;
    static inline std::map<vst2::AEffect*, Vst2Effect*> instances;

    // Closed with effClose by the destructor.
    vst2::AEffect* effect;
    // Parameter values as read at construction, indexed by parameter.
    std::vector<double> defaults;
};

// Reached from HostCallback on audioMasterIOChanged. It does nothing while no instance wraps the
// effect, as while Vst2Format opens it.
void PassOnIOChange(vst2::AEffect* effect)
{
    if (Vst2Effect* instance = Vst2Effect::Of(effect))
        instance->PassOnLatencyChange();
}

// The module's entry, and the record of the first instance: made to read the
// identity, and handed out as the first instance, so no instance is made
// that a host did not ask for.
class Vst2Format final : public ModuleFormat
{
public:
    explicit Vst2Format(vst2::VstPluginMainProc entry) : entry(entry)
    {
        // Opening at once means an entry that gives no valid effect throws HostError from this
        // constructor.
        firstEffect = Open();
        BridgedClass bridged;
        bridged.name = TextOf(firstEffect, vst2::effGetEffectName, 0, vst2::kVstMaxEffectNameLen);
        bridged.vendor = TextOf(firstEffect, vst2::effGetVendorString, 0, vst2::kVstMaxVendorStrLen);
        // Only the synth category counts as an instrument; every other category is registered as
        // Fx.
        bridged.subCategories =
            Dispatch(firstEffect, vst2::effGetPlugCategory) == vst2::kPlugCategSynth ? "Instrument" : "Fx";
        // A vendor version of 10203 reads as 1.2.3: 10203 / 10000 = 1, 10203 / 100 % 100 = 2,
        // 10203 % 100 = 3.
        const auto version = static_cast<uint32_t>(Dispatch(firstEffect, vst2::effGetVendorVersion));
        bridged.version = std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
                          std::to_string(version % 100);
        const auto vstVersion = Dispatch(firstEffect, vst2::effGetVstVersion);
        // A VST version of 2400 reads as VST 2.4: 2400 / 1000 = 2, 2400 / 100 % 10 = 4.
        bridged.sdkVersion = "VST " + std::to_string(vstVersion / 1000) + "." + std::to_string(vstVersion / 100 % 10);
        bridged.cid = vst3::MakeClassId(0x56535432 /* VST2 */, 0, 0, static_cast<vst3::uint32>(firstEffect->uniqueID));
        // Create gets this format as its context, so the format has to outlive the factory.
        factory = MakeBridgeFactory(bridged, Create, this);
    }
    ~Vst2Format() override
    {
        // The factory goes first, as it holds this format as Create's context. The first effect is
        // then closed only if no Create has taken it.
        factory = {};
        if (firstEffect != nullptr)
            Dispatch(firstEffect, vst2::effClose);
    }
    vst3::IPluginFactory& Factory() override { return *factory.get(); }

private:
    vst2::AEffect* Open()
    {
        vst2::AEffect* effect = entry(HostCallback);
        // A null record or a wrong magic number means the symbol is not a working VST2 entry.
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
            throw HostError("its VST2 entry gave no effect");
        Dispatch(effect, vst2::effOpen);
        return effect;
    }
    static vst3::FUnknown* Create(void* context)
    {
        auto* format = static_cast<Vst2Format*>(context);
        // The first Create takes the effect opened for the identity and clears firstEffect, so
        // that effect is handed out once and not closed again by ~Vst2Format. Later calls open a
        // new effect, which can throw HostError.
        vst2::AEffect* effect = format->firstEffect != nullptr ? std::exchange(format->firstEffect, nullptr)
                                                               : format->Open();
        return static_cast<vst3::IAudioProcessor*>(new Vst2Effect(effect));
    }

    vst2::VstPluginMainProc entry;
    vst2::AEffect* firstEffect = nullptr;
    vst3::IPtr<vst3::IPluginFactory> factory;
};

} // namespace

std::unique_ptr<ModuleFormat> LoadVst2Format(void* handle)
{
    // Tries VSTPluginMain, then the older main symbol. Null means neither is exported; an entry
    // that gives no effect throws instead, from Vst2Format's constructor.
    void* entry = dlsym(handle, "VSTPluginMain");
    if (entry == nullptr)
        entry = dlsym(handle, "main");
    if (entry == nullptr)
        return nullptr;
    return std::make_unique<Vst2Format>(reinterpret_cast<vst2::VstPluginMainProc>(entry));
}
