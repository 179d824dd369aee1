/*
 * Adapts a VST2 plug-in to the bridge. LoadVst2Format finds the entry, and Vst2Format opens one
 * AEffect to read the identity for the bridge factory, then hands that AEffect out as the first
 * instance. Each AEffect's callbacks go through HostCallback, which answers host-wide questions
 * itself and finds the owning Vst2Effect through the locked records map. Vst2Effect maps the
 * bridge's calls onto dispatcher opcodes and passes latency, size and edit notices on to the VST3
 * handler. Vst2EditorView registers itself with its owner while open, so size requests and editor
 * idle calls reach it.
 */
#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "host/forms/BridgeFactory.h"
#include "host/forms/BridgedEditorView.h"
#include "host/forms/BridgedEffect.h"
#include "host/common/HostError.h"
#include "host/forms/ModuleFormat.h"
#include "host/hosting/ValueFormat.h"
#include "platform/vst2/AEffectOpcodes.h"
#include "platform/vst3/Utf16.h"

namespace {

constexpr char kHostProductName[] = "vellumbra-host";
// The host's version, 1.0.1, in the decimal form VST2 uses.
constexpr vst2::VstIntPtr kHostVendorVersion = 10001;

vst2::VstIntPtr CallOnInstance(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                               vst2::VstIntPtr value, float opt);

// The host's answers to what a VST2 plug-in asks; what concerns one instance
// is passed on to it.
vst2::VstIntPtr HostCallback(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                             vst2::VstIntPtr value, void* ptr, float opt)
{
    // The product string and vendor version concern the host as a whole and are answered without
    // looking up an instance; everything else goes to CallOnInstance.
    if (opcode == vst2::audioMasterGetProductString && ptr != nullptr)
    {
        std::strncpy(static_cast<char*>(ptr), kHostProductName, vst2::kVstMaxProductStrLen - 1);
        return 1;
    }
    if (opcode == vst2::audioMasterGetVendorVersion)
        return kHostVendorVersion;
    return CallOnInstance(effect, opcode, index, value, opt);
}

vst2::VstIntPtr Dispatch(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                         vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    // The defaults let most calls name only the opcode.
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// A text the plug-in writes into a buffer of `size` bytes.
std::string TextOf(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index, size_t size)
{
    std::string buffer(size, '\0');
    Dispatch(effect, opcode, index, 0, buffer.data());
    // The buffer is zero-filled and strnlen is bounded by size, so a text is cut at the buffer's
    // end even when the plug-in writes no terminator.
    return std::string(buffer.c_str(), strnlen(buffer.c_str(), size));
}

class Vst2Effect;

// What the host knows of each record: the instance it belongs to (none while
// it is being opened) and whether the plug-in asked for idle calls, which it
// may do while it opens. Locked, as a host may make instances on more than
// one thread; never on the audio thread, where the plug-in asks nothing.
struct Vst2Record
{
    // Stays null from the entry call until the Vst2Effect constructor registers itself; for the
    // first effect, that is until Create hands it out.
    Vst2Effect* instance = nullptr;
    bool wantsIdle = false;
};
// Guards only the map; calls into an instance are made after the lock is released.
std::mutex recordsMutex;
std::map<vst2::AEffect*, Vst2Record> records;

// The editor of a VST2 instance as a view.
class Vst2EditorView final : public BridgedEditorView
{
public:
    Vst2EditorView(Vst2Effect& owner, vst2::AEffect* effect);
    ~Vst2EditorView() override { CloseIfOpen(); }

private:
    bool OpenIn(webview::WebViewFactory& parent) override;
    void Close() override;
    bool CurrentSize(int& width, int& height) override;

    Vst2Effect& owner;
    vst2::AEffect* effect;
};

// One VST2 instance: its record, opened, closed with the bridge.
class Vst2Effect final : public BridgedEffect
{
public:
    explicit Vst2Effect(vst2::AEffect* effect)
        : BridgedEffect((effect->flags & vst2::effFlagsCanMono) != 0 ? std::vector<int>{1, 2} : std::vector<int>{2},
                        std::max(effect->numInputs, effect->numOutputs)),
          effect(effect)
    {
        // Values read before the host changes anything, later reported as each parameter's
        // default.
        for (int i = 0; i < effect->numParams; ++i)
            defaults.push_back(effect->getParameter(effect, i));
        const std::lock_guard lock(recordsMutex);
        // The record may already exist, made by a callback while the effect opened, with wantsIdle
        // already set.
        records[effect].instance = this;
    }

    // What the plug-in asks of the host for this instance.
    vst2::VstIntPtr HostCall(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, float opt)
    {
        // The handler may be null, and then edit notices are answered 0.
        vst3::IComponentHandler* handler = HostHandler();
        switch (opcode)
        {
        case vst2::audioMasterIOChanged:
            // An I/O change is treated as a latency announcement: initialDelay is read again and
            // compared.
            PassOnLatencyChange();
            return 1;
        case vst2::audioMasterSizeWindow:
            // Size requests are honoured only while the editor is open; index carries the width
            // and value the height.
            if (editorView == nullptr)
                return 0;
            editorView->RequestSize(index, static_cast<int>(value));
            return 1;
        case vst2::audioMasterBeginEdit:
            // The parameter index is used as the VST3 id, matching the ids PluginParameterInfo
            // gives out.
            return handler != nullptr && handler->beginEdit(static_cast<vst3::ParamID>(index)) == vst3::kResultOk;
        case vst2::audioMasterAutomate:
            return handler != nullptr && handler->performEdit(static_cast<vst3::ParamID>(index), opt) == vst3::kResultOk;
        case vst2::audioMasterEndEdit:
            return handler != nullptr && handler->endEdit(static_cast<vst3::ParamID>(index)) == vst3::kResultOk;
        default:
            return 0;
        }
    }
    void EditorOpened(Vst2EditorView* view) { editorView = view; }

    vst3::tresult setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override
    {
        const vst3::tresult accepted = BridgedEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
        if (accepted != vst3::kResultTrue)
            return accepted;
        // Tells the plug-in how many channels are connected.
        const auto channels = static_cast<vst2::VstInt32>(std::popcount(inputs[0]));
        const vst2::VstSpeakerArrangement arrangement{channels == 1 ? vst2::kSpeakerArrMono : vst2::kSpeakerArrStereo,
                                                      channels};
        Dispatch(effect, vst2::effSetSpeakerArrangement, 0, reinterpret_cast<vst2::VstIntPtr>(&arrangement),
                 const_cast<vst2::VstSpeakerArrangement*>(&arrangement));
        return accepted;
    }

    vst3::tresult setActive(vst3::TBool state) override
    {
        // effMainsChanged takes 1 on activation and 0 on deactivation.
        Dispatch(effect, vst2::effMainsChanged, 0, state ? 1 : 0);
        return vst3::kResultOk;
    }
    vst3::tresult getState(vst3::IBStream* state) override
    {
        void* data = nullptr;
        // effGetChunk returns a size and points data at the plug-in's bytes. An empty chunk, or a
        // short or failed write, gives kResultFalse.
        const vst2::VstIntPtr size = Dispatch(effect, vst2::effGetChunk, 0, 0, &data);
        vst3::int32 written = 0;
        if (state == nullptr || size <= 0 || data == nullptr ||
            state->write(data, static_cast<vst3::int32>(size), &written) != vst3::kResultOk || written != size)
            return vst3::kResultFalse;
        return vst3::kResultOk;
    }
    bool SetPluginState(std::vector<vst3::uint8>& bytes) override
    {
        const vst2::VstIntPtr read = Dispatch(effect, vst2::effSetChunk, 1, static_cast<vst2::VstIntPtr>(bytes.size()),
                                              bytes.data());
        // The state counts as taken only when the plug-in answers 1.
        return read == 1;
    }
    // A negative initialDelay is reported as 0, and so is a negative tail size below.
    vst3::uint32 FormatLatency() override { return static_cast<vst3::uint32>(std::max(0, effect->initialDelay)); }
    vst3::uint32 getTailSamples() override
    {
        return static_cast<vst3::uint32>(std::max<vst2::VstIntPtr>(0, Dispatch(effect, vst2::effGetTailSize)));
    }

    vst3::int32 PluginParameterCount() override { return effect->numParams; }
    vst3::tresult PluginParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) override
    {
        if (index < 0 || index >= effect->numParams)
            return vst3::kInvalidArgument;
        info = {};
        info.id = static_cast<vst3::ParamID>(index);
        vst2::VstParameterProperties properties;
        // A plug-in that answers 1 to the properties call gets its label used as the title;
        // otherwise the title comes from effGetParamName.
        const bool described = Dispatch(effect, vst2::effGetParameterProperties, index, 0, &properties) == 1;
        const std::string name = described
                                     ? std::string(properties.label, strnlen(properties.label, sizeof properties.label))
                                     : TextOf(effect, vst2::effGetParamName, index, vst2::kVstMaxParamStrLen);
        vst3::CopyToString128(name, info.title);
        vst3::CopyToString128(TextOf(effect, vst2::effGetParamLabel, index, vst2::kVstMaxParamStrLen), info.units);
        constexpr vst2::VstInt32 kWholeSteps = vst2::kVstParameterUsesIntegerMinMax | vst2::kVstParameterUsesIntStep;
        if (described && (properties.flags & kWholeSteps) == kWholeSteps && properties.stepInteger > 0)
        {
            // The integer range divided by the step gives the step count: 0 to 10 by 2 gives 5.
            // Integer division truncates, so 0 to 10 by 3 gives 3. Switches are not marked as
            // lists.
            info.stepCount = (properties.maxInteger - properties.minInteger) / properties.stepInteger;
            if ((properties.flags & vst2::kVstParameterIsSwitch) == 0)
                info.flags |= vst3::ParameterInfo::kIsList;
        }
        info.defaultNormalizedValue = defaults[static_cast<size_t>(index)];
        // Automatable only when the plug-in answers 1.
        if (Dispatch(effect, vst2::effCanBeAutomated, index) == 1)
            info.flags |= vst3::ParameterInfo::kCanAutomate;
        return vst3::kResultOk;
    }
    vst3::ParamValue PluginParamNormalized(vst3::ParamID id) override
    {
        // Ids past the plug-in's count give 0.
        return id < static_cast<vst3::ParamID>(effect->numParams)
                   ? effect->getParameter(effect, static_cast<vst2::VstInt32>(id))
                   : 0.0;
    }

protected:
    ~Vst2Effect() override
    {
        {
            const std::lock_guard lock(recordsMutex);
            // The record is erased before effClose, so later callbacks no longer reach this
            // object.
            records.erase(effect);
        }
        Dispatch(effect, vst2::effClose);
    }

    void IdleCalls() override
    {
        bool wantsIdle = false;
        {
            const std::lock_guard lock(recordsMutex);
            const auto found = records.find(effect);
            // The flag is read under the lock and the dispatch is made after it is released. The
            // mutex is not recursive, so a plug-in calling back from effIdle would otherwise block
            // on it.
            wantsIdle = found != records.end() && found->second.wantsIdle;
        }
        if (wantsIdle)
            Dispatch(effect, vst2::effIdle);
        // Editor idle calls are made only while the editor is open.
        if (editorView != nullptr)
            Dispatch(effect, vst2::effEditIdle);
    }
    vst3::IPlugView* MakeEditorView() override
    {
        if ((effect->flags & vst2::effFlagsHasEditor) == 0)
            return nullptr;
        return new Vst2EditorView(*this, effect);
    }

    bool SetUp(double sampleRate, int maxBlockSize) override
    {
        // The plug-in answers 0 where it refuses the set-up.
        return Dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate)) != 0 &&
               Dispatch(effect, vst2::effSetBlockSize, 0, maxBlockSize) != 0 &&
               (effect->flags & vst2::effFlagsCanDoubleReplacing) != 0;
    }
    void SetParameter(int index, double normalized) override
    {
        if (index >= 0 && index < effect->numParams)
            effect->setParameter(effect, index, static_cast<float>(normalized));
    }
    void Render(double** inputs, double** outputs, int, int frames) override
    {
        // The channel count is not passed on: the plug-in always gets maxChannels buffers, with
        // the unconnected ones zeroed by process.
        effect->processDoubleReplacing(effect, inputs, outputs, frames);
    }
    // A host that shows more than the current value asks the vendor-specific
    // questions; the plain calls know only the current value's text and set
    // what they are given.
    std::optional<std::string> ValueText(int index, double normalized) override
    {
        std::string buffer(vst2::kVstExtendedStrLen, '\0');
        // The display question goes through the vendor-specific opcode, with the parameter index
        // as value and the normalised value as opt. Only kVstExtensionAnswer counts as an answer.
        if (Dispatch(effect, vst2::effVendorSpecific, vst2::effGetParamDisplay, index, buffer.data(),
                     static_cast<float>(normalized)) != vst2::kVstExtensionAnswer)
            return std::nullopt;
        return std::string(buffer.c_str(), strnlen(buffer.c_str(), buffer.size()));
    }
    std::optional<double> ValueOfText(int index, const std::string& text) override
    {
        std::string buffer(vst2::kVstExtendedStrLen, '\0');
        // The text is copied with at most size - 1 bytes, so the last byte stays zero. The plug-in
        // writes its result into the same buffer, which is then parsed as a number.
        buffer.replace(0, std::min(text.size(), buffer.size() - 1), text, 0, buffer.size() - 1);
        double value = 0.0;
        if (Dispatch(effect, vst2::effVendorSpecific, vst2::effString2Parameter, index, buffer.data()) !=
                vst2::kVstExtensionAnswer ||
            !ParseNumber(std::string_view(buffer.c_str()), value))
            return std::nullopt;
        return value;
    }

private:
    vst2::AEffect* effect;
    std::vector<double> defaults;
    Vst2EditorView* editorView = nullptr;
};

Vst2EditorView::Vst2EditorView(Vst2Effect& effectOwner, vst2::AEffect* record)
    : BridgedEditorView(*static_cast<vst3::IAudioProcessor*>(&effectOwner)), owner(effectOwner), effect(record)
{
}

bool Vst2EditorView::OpenIn(webview::WebViewFactory& parent)
{
    // Sizes the plug-in asks for while it opens reach this view.
    owner.EditorOpened(this);
    // The parent factory is passed as the window pointer the plug-in opens into.
    if (Dispatch(effect, vst2::effEditOpen, 0, 0, &parent) == 1)
        return true;
    owner.EditorOpened(nullptr);
    return false;
}

void Vst2EditorView::Close()
{
    Dispatch(effect, vst2::effEditClose);
    owner.EditorOpened(nullptr);
}

bool Vst2EditorView::CurrentSize(int& width, int& height)
{
    vst2::ERect* rect = nullptr;
    // The rectangle belongs to the plug-in; an answer other than 1, or a null rectangle, gives
    // false. Left 0 and right 400 give a width of 400.
    if (Dispatch(effect, vst2::effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

vst2::VstIntPtr CallOnInstance(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                               vst2::VstIntPtr value, float opt)
{
    Vst2Effect* instance = nullptr;
    {
        const std::lock_guard lock(recordsMutex);
        // operator[] makes a record for an effect not yet known, as during the entry call, so a
        // NeedIdle request is kept there for IdleCalls to find later.
        Vst2Record& record = records[effect];
        if (opcode == vst2::audioMasterNeedIdle)
        {
            record.wantsIdle = true;
            return 1;
        }
        instance = record.instance;
    }
    // HostCall runs after the lock is released, since it may call into the host and the plug-in
    // again.
    return instance != nullptr ? instance->HostCall(opcode, index, value, opt) : 0;
}

// The module's entry, and the record of the first instance: made to read the
// identity, and handed out as the first instance, so no instance is made
// that a host did not ask for.
class Vst2Format final : public ModuleFormat
{
public:
    explicit Vst2Format(vst2::VstPluginMainProc entry) : entry(entry)
    {
        // Throws HostError when the entry gives no valid effect, which PluginModule reports as a
        // failed module.
        firstEffect = Open();
        BridgedClass bridged;
        bridged.name = TextOf(firstEffect, vst2::effGetEffectName, 0, vst2::kVstMaxEffectNameLen);
        bridged.vendor = TextOf(firstEffect, vst2::effGetVendorString, 0, vst2::kVstMaxVendorStrLen);
        bridged.subCategories =
            Dispatch(firstEffect, vst2::effGetPlugCategory) == vst2::kPlugCategSynth ? "Instrument" : "Fx";
        const auto version = static_cast<uint32_t>(Dispatch(firstEffect, vst2::effGetVendorVersion));
        // A decimal version splits as 10203 into "1.2.3".
        bridged.version = std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
                          std::to_string(version % 100);
        const auto vstVersion = Dispatch(firstEffect, vst2::effGetVstVersion);
        // 2400 gives "VST 2.4".
        bridged.sdkVersion = "VST " + std::to_string(vstVersion / 1000) + "." + std::to_string(vstVersion / 100 % 10);
        // The plug-in's unique ID becomes the last word of the class id.
        bridged.cid = vst3::MakeClassId(0x56535432 /* VST2 */, 0, 0, static_cast<vst3::uint32>(firstEffect->uniqueID));
        factory = MakeBridgeFactory(bridged, Create, this);
    }
    ~Vst2Format() override
    {
        // The factory is released first, so nothing can be created from a format being torn down.
        // The first effect is closed here only if it was never handed out.
        factory = {};
        if (firstEffect == nullptr)
            return;
        {
            const std::lock_guard lock(recordsMutex);
            records.erase(firstEffect);
        }
        Dispatch(firstEffect, vst2::effClose);
    }
    vst3::IPluginFactory& Factory() override { return *factory.get(); }

private:
    vst2::AEffect* Open()
    {
        vst2::AEffect* effect = entry(HostCallback);
        // The magic number shows that the pointer is a VST2 effect.
        if (effect == nullptr || effect->magic != vst2::kEffectMagic)
            throw HostError("its VST2 entry gave no effect");
        Dispatch(effect, vst2::effOpen);
        return effect;
    }
    static vst3::FUnknown* Create(void* context)
    {
        auto* format = static_cast<Vst2Format*>(context);
        // The first call hands out the effect read at load, and every later call opens a new one.
        vst2::AEffect* effect = format->firstEffect != nullptr ? std::exchange(format->firstEffect, nullptr)
                                                               : format->Open();
        // The caller owns the returned effect through its FUnknown interface.
        return static_cast<vst3::IAudioProcessor*>(new Vst2Effect(effect));
    }

    vst2::VstPluginMainProc entry;
    vst2::AEffect* firstEffect = nullptr;
    vst3::IPtr<vst3::IPluginFactory> factory;
};

} // namespace

std::unique_ptr<ModuleFormat> LoadVst2Format(void* handle)
{
    void* entry = dlsym(handle, "VSTPluginMain");
    // When VSTPluginMain is absent, the entry is looked up under the name "main".
    if (entry == nullptr)
        entry = dlsym(handle, "main");
    if (entry == nullptr)
        return nullptr;
    return std::make_unique<Vst2Format>(reinterpret_cast<vst2::VstPluginMainProc>(entry));
}
