/*
 * Loads an AAX module through its registration entry and presents its first effect as a one-class
 * VST3 plug-in. LoadAaxFormat finds the entry with dlsym. AaxFormat hands a HostCollection to that
 * entry, which records what the module describes (name, vendor, version, matching channel counts,
 * and the procedures that create parameters and GUI), and builds a factory from it. Each instance
 * the factory creates is an AaxEffect around a fresh parameters object. It reaches the host
 * through a HostController and renders by copying between the host's double buffers and its own
 * float buffers. A GUI, when made, lives in an AaxEditorView that registers itself in the effect's
 * gui pointer so IdleCalls can wake it.
 */
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/forms/BridgeFactory.h"
#include "host/forms/BridgedEditorView.h"
#include "host/forms/BridgedEffect.h"
#include "host/common/HostError.h"
#include "host/forms/ModuleFormat.h"
#include "platform/aax/AAXRegistration.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/vst3/Utf16.h"

namespace {

// One component as described: the channels of its stems.
class HostComponent final : public aax::AAX_IComponentDescriptor
{
public:
    aax::AAX_Result AddAudioIn(aax::AAX_EStemFormat format) override
    {
        // Each call replaces the count, so only the last input stem added is kept.
        inputChannels = aax::StemChannelCount(format);
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result AddAudioOut(aax::AAX_EStemFormat format) override
    {
        outputChannels = aax::StemChannelCount(format);
        return aax::AAX_SUCCESS;
    }
    // Aux outputs, side-chain, MIDI nodes and properties are accepted and ignored, so a module
    // declaring them still registers.
    aax::AAX_Result AddAuxOutputStem(const char*, aax::AAX_EStemFormat) override { return aax::AAX_SUCCESS; }
    aax::AAX_Result AddSideChainIn() override { return aax::AAX_SUCCESS; }
    aax::AAX_Result AddMIDINode(aax::AAX_EMIDINodeType, const char*, uint32_t) override { return aax::AAX_SUCCESS; }
    aax::AAX_Result AddProperty(aax::AAX_EProperty, aax::AAX_CPropertyValue) override { return aax::AAX_SUCCESS; }

    int inputChannels = 0;
    int outputChannels = 0;
};

// One effect as described: what the host runs it by.
class HostEffect final : public aax::AAX_IEffectDescriptor
{
public:
    aax::AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        // The component is owned by this descriptor in made, so the pointer handed back to
        // AddComponent stays valid as long as this effect descriptor does.
        return made.emplace_back(std::make_unique<HostComponent>()).get();
    }
    aax::AAX_Result AddComponent(aax::AAX_IComponentDescriptor* component) override
    {
        // The component passed here must be one made by NewComponentDescriptor, as the cast takes
        // it to be a HostComponent.
        const auto* described = static_cast<HostComponent*>(component);
        // Only components with equal input and output channels are offered. A 1-in, 2-out
        // component is dropped, a 2-in, 2-out one adds 2, and repeats may occur.
        if (described->inputChannels == described->outputChannels)
            channelCounts.push_back(described->inputChannels);
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result AddName(const char* text) override
    {
        // The first name given is kept and later ones are ignored.
        if (name.empty())
            name = text;
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result AddCategory(uint32_t value) override
    {
        category = value;
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result AddProcPtr(void* procPtr, aax::AAX_CProcPtrID procID) override
    {
        // Only the parameter and GUI creation procedures are kept; any other procedure id is
        // accepted and dropped.
        if (procID == aax::kAAX_ProcPtrID_Create_EffectParameters)
            createParameters = reinterpret_cast<aax::AAX_CreateEffectParametersProc>(procPtr);
        else if (procID == aax::kAAX_ProcPtrID_Create_EffectGUI)
            createGUI = reinterpret_cast<aax::AAX_CreateEffectGUIProc>(procPtr);
        return aax::AAX_SUCCESS;
    }

    std::string name;
    uint32_t category = 0;
    std::vector<int> channelCounts;
    aax::AAX_CreateEffectParametersProc createParameters = nullptr;
    aax::AAX_CreateEffectGUIProc createGUI = nullptr;

private:
    std::vector<std::unique_ptr<HostComponent>> made;
};

// The host's collection: keeps the first effect added.
class HostCollection final : public aax::AAX_ICollection, public aax::AAX_IHostServices
{
public:
    aax::AAX_IEffectDescriptor* NewDescriptor() override
    {
        return made.emplace_back(std::make_unique<HostEffect>()).get();
    }
    aax::AAX_Result AddEffect(const char*, aax::AAX_IEffectDescriptor* descriptor) override
    {
        // Later effects are still made and owned through made, but nothing reads them.
        if (effect == nullptr)
            effect = static_cast<HostEffect*>(descriptor);
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result SetManufacturerName(const char* name) override
    {
        manufacturer = name;
        return aax::AAX_SUCCESS;
    }
    aax::AAX_Result AddPackageName(const char*) override { return aax::AAX_SUCCESS; }
    aax::AAX_Result SetPackageVersion(uint32_t value) override
    {
        version = value;
        return aax::AAX_SUCCESS;
    }
    // Assertion notes from the module are collected as text instead of stopping the load.
    void HandleAssertFailure(const char*, int32_t, const char* note) override { failedChecks.push_back(note); }

    HostEffect* effect = nullptr;
    std::string manufacturer;
    uint32_t version = 0;
    std::vector<std::string> failedChecks;

private:
    std::vector<std::unique_ptr<HostEffect>> made;
};

// What an AAX instance may ask of the host; the rate is the set-up's. The
// instance sets its latency and its own parameter changes on the main
// thread, and they are passed on there to the host's handler.
class HostController final : public aax::AAX_IController
{
public:
    HostController(aax::AAX_IEffectParameters& parameters, BridgedEffect& effect, std::function<void()> onLatencyChange)
        : parameters(parameters), effect(effect), onLatencyChange(std::move(onLatencyChange))
    {
    }

    // Stays 48000 until SetUp, which stores the host's rate before calling Initialize, so the
    // instance sees the real rate from its initialization on.
    double GetSampleRate() const override { return sampleRate; }
    aax::AAX_IEffectParameters* GetEffectParameters() override { return &parameters; }
    void SetSignalLatency(int32_t samples) override
    {
        // The latency is stored before the callback runs, so a handler reading FormatLatency sees
        // the new value.
        latency = samples;
        onLatencyChange();
    }
    void PostSetValueRequest(int32_t index, double normalized) override
    {
        // Parameter indices serve directly as VST3 ids, as in PluginParameterInfo. Without a host
        // handler the edit is dropped.
        if (vst3::IComponentHandler* handler = effect.HostHandler())
            handler->performEdit(static_cast<vst3::ParamID>(index), normalized);
    }
    void PostTouchRequest(int32_t index) override
    {
        if (vst3::IComponentHandler* handler = effect.HostHandler())
            handler->beginEdit(static_cast<vst3::ParamID>(index));
    }
    void PostReleaseRequest(int32_t index) override
    {
        if (vst3::IComponentHandler* handler = effect.HostHandler())
            handler->endEdit(static_cast<vst3::ParamID>(index));
    }

    double sampleRate = 48000.0;
    int32_t latency = 0;

private:
    aax::AAX_IEffectParameters& parameters;
    BridgedEffect& effect;
    std::function<void()> onLatencyChange;
};

// The GUI of an AAX instance as a view: made and connected to the instance
// with the view, shown in the host's window while attached.
class AaxEditorView final : public BridgedEditorView, private aax::AAX_IViewContainer
{
public:
    // The cast picks the IAudioProcessor base so the base class gets a single FUnknown to hold a
    // reference on.
    AaxEditorView(BridgedEffect& owner, aax::AAX_IEffectGUI* gui, aax::AAX_IEffectGUI*& ownersGui,
                  aax::AAX_IController& controller)
        : BridgedEditorView(*static_cast<vst3::IAudioProcessor*>(&owner)), gui(gui), ownersGui(ownersGui)
    {
        // ownersGui is the effect's gui field. A successful Initialize lets IdleCalls wake this
        // GUI; a failed one leaves the field unset, and OpenIn then refuses.
        if (gui->Initialize(&controller) == aax::AAX_SUCCESS)
            ownersGui = gui;
    }
    ~AaxEditorView() override
    {
        // Closes first, then unhooks from the effect before Uninitialize and delete, so IdleCalls
        // cannot reach a GUI being torn down.
        CloseIfOpen();
        ownersGui = nullptr;
        gui->Uninitialize();
        delete gui;
    }

private:
    bool OpenIn(webview::WebViewFactory& window) override
    {
        parent = &window;
        // This object becomes the GUI's container; through GetPtr the GUI receives the host's
        // window factory it builds inside.
        return ownersGui == gui && gui->SetViewContainer(this) == aax::AAX_SUCCESS;
    }
    void Close() override { gui->SetViewContainer(nullptr); }
    bool CurrentSize(int& width, int& height) override
    {
        int32_t w = 0;
        int32_t h = 0;
        // A failed size query makes getSize answer kInvalidArgument.
        if (gui->GetViewSize(&w, &h) != aax::AAX_SUCCESS)
            return false;
        width = w;
        height = h;
        return true;
    }

    void* GetPtr() override { return parent; }
    aax::AAX_Result SetViewSize(int32_t width, int32_t height) override
    {
        // Sizes the GUI asks for are forwarded to the host's frame, if one was set.
        RequestSize(width, height);
        return aax::AAX_SUCCESS;
    }

    aax::AAX_IEffectGUI* gui;
    aax::AAX_IEffectGUI*& ownersGui;
    webview::WebViewFactory* parent = nullptr;
};

// Byte size of the buffers for names, units and value text, terminator included.
constexpr int kTextLength = 128;

class AaxEffect final : public BridgedEffect
{
public:
    // The controller's latency callback captures this effect, so a change the instance reports
    // reaches PassOnLatencyChange here.
    AaxEffect(aax::AAX_IEffectParameters* parameters, aax::AAX_CreateEffectGUIProc createGUI,
              const std::vector<int>& channelCounts, int maxChannels)
        : BridgedEffect(channelCounts, maxChannels), parameters(parameters), createGUI(createGUI),
          controller(*parameters, *this, [this] { PassOnLatencyChange(); })
    {
        // One float buffer and pointer per channel up to maxChannels; SetUp sizes the buffers to
        // the block size.
        const auto channels = static_cast<size_t>(maxChannels);
        floatInputs.resize(channels);
        floatOutputs.resize(channels);
        inputPointers.resize(channels);
        outputPointers.resize(channels);
    }

    // Activation needs no work here, because SetUp prepares the instance.
    vst3::tresult setActive(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult getState(vst3::IBStream* state) override
    {
        aax::AAX_CTypeID id = 0;
        uint32_t size = 0;
        // Only the first chunk, index 0, is saved; its size is asked for first so the buffer fits
        // it exactly.
        if (state == nullptr || parameters->GetChunkIDFromIndex(0, &id) != aax::AAX_SUCCESS ||
            parameters->GetChunkSize(id, &size) != aax::AAX_SUCCESS)
            return vst3::kResultFalse;
        std::vector<uint8_t> bytes(size);
        aax::AAX_SPlugInChunk chunk{id, static_cast<int32_t>(size), bytes.data()};
        vst3::int32 written = 0;
        // A failed read or a short write fails the whole state.
        if (parameters->GetChunk(id, &chunk) != aax::AAX_SUCCESS ||
            state->write(bytes.data(), chunk.fSize, &written) != vst3::kResultOk || written != chunk.fSize)
            return vst3::kResultFalse;
        return vst3::kResultOk;
    }
    bool SetPluginState(std::vector<vst3::uint8>& bytes) override
    {
        aax::AAX_CTypeID id = 0;
        if (parameters->GetChunkIDFromIndex(0, &id) != aax::AAX_SUCCESS)
            return false;
        const aax::AAX_SPlugInChunk chunk{id, static_cast<int32_t>(bytes.size()), bytes.data()};
        bool current = false;
        // The chunk carries no answer of its own: it took when the instance
        // now holds its settings.
        return parameters->SetChunk(id, &chunk) == aax::AAX_SUCCESS &&
               parameters->CompareActiveChunk(&chunk, &current) == aax::AAX_SUCCESS && current;
    }
    // A negative latency from the instance is reported as 0.
    vst3::uint32 FormatLatency() override { return static_cast<vst3::uint32>(std::max(0, controller.latency)); }
    vst3::uint32 getTailSamples() override { return 0; }

    vst3::int32 PluginParameterCount() override { return parameters->GetNumberOfParameters(); }
    vst3::tresult PluginParameterInfo(vst3::int32 index, vst3::ParameterInfo& info) override
    {
        char name[kTextLength] = {};
        if (parameters->GetParameterName(index, name, kTextLength) != aax::AAX_SUCCESS)
            return vst3::kInvalidArgument;
        info = {};
        // Ids equal indices, running 0 to count minus 1, which is how SetParameter and the
        // controller's requests map back.
        info.id = static_cast<vst3::ParamID>(index);
        vst3::CopyToString128(name, info.title);
        char units[kTextLength] = {};
        if (parameters->GetParameterUnits(index, units, kTextLength) == aax::AAX_SUCCESS)
            vst3::CopyToString128(units, info.units);
        // The step count and default keep their zeroed values when the instance fails these
        // queries.
        parameters->GetParameterNumberOfSteps(index, &info.stepCount);
        parameters->GetParameterDefaultNormalizedValue(index, &info.defaultNormalizedValue);
        info.flags = vst3::ParameterInfo::kCanAutomate;
        aax::AAX_EParameterType type = aax::AAX_eParameterType_Continuous;
        // Discrete parameters are marked as lists; all others get only kCanAutomate.
        if (parameters->GetParameterType(index, &type) == aax::AAX_SUCCESS && type == aax::AAX_eParameterType_Discrete)
            info.flags |= vst3::ParameterInfo::kIsList;
        return vst3::kResultOk;
    }
    vst3::ParamValue PluginParamNormalized(vst3::ParamID id) override
    {
        double value = 0.0;
        // A failed query yields 0.0.
        parameters->GetParameterNormalizedValue(static_cast<int32_t>(id), &value);
        return value;
    }

protected:
    ~AaxEffect() override
    {
        // The instance is uninitialized before it is deleted; this effect owns the object its
        // creation procedure returned.
        parameters->Uninitialize();
        delete parameters;
    }

    // The host wakes the effect, and its GUI while there is one.
    void IdleCalls() override
    {
        // The parameters are woken on every idle call, the GUI only while an editor view has
        // registered it.
        parameters->TimerWakeup();
        if (gui != nullptr)
            gui->TimerWakeup();
    }
    vst3::IPlugView* MakeEditorView() override
    {
        // With no GUI procedure, or one that returns nothing, there is no editor.
        aax::AAX_IEffectGUI* made = createGUI != nullptr ? createGUI() : nullptr;
        if (made == nullptr)
            return nullptr;
        // The view owns made and deletes it, and it writes itself into gui only when Initialize
        // succeeds.
        return new AaxEditorView(*this, made, gui, controller);
    }

    bool SetUp(double sampleRate, int maxBlockSize) override
    {
        controller.sampleRate = sampleRate;
        // Buffers are zeroed and pointers refreshed on each SetUp, since assign may reallocate. A
        // maxBlockSize of 512 with 2 channels gives two 512-float buffers each way.
        for (size_t c = 0; c < floatInputs.size(); ++c)
        {
            floatInputs[c].assign(static_cast<size_t>(maxBlockSize), 0.0f);
            floatOutputs[c].assign(static_cast<size_t>(maxBlockSize), 0.0f);
            inputPointers[c] = floatInputs[c].data();
            outputPointers[c] = floatOutputs[c].data();
        }
        // Initialize runs after the rate is stored, so the instance can read it through the
        // controller.
        return parameters->Initialize(&controller) == aax::AAX_SUCCESS;
    }
    void SetParameter(int index, double normalized) override
    {
        parameters->SetParameterNormalizedValue(index, normalized);
    }
    std::optional<std::string> ValueText(int index, double normalized) override
    {
        char shown[kTextLength] = {};
        if (parameters->GetParameterValueString(index, normalized, shown, kTextLength) != aax::AAX_SUCCESS)
            return std::nullopt;
        return std::string(shown);
    }
    std::optional<double> ValueOfText(int index, const std::string& text) override
    {
        double value = 0.0;
        if (parameters->GetParameterValueFromString(index, &value, text.c_str()) != aax::AAX_SUCCESS)
            return std::nullopt;
        return value;
    }
    // AAX renders in single precision.
    void Render(double** inputs, double** outputs, int channels, int frames) override
    {
        for (int c = 0; c < channels; ++c)
            std::copy_n(inputs[c], frames, floatInputs[static_cast<size_t>(c)].data());
        // The pointer arrays hold maxChannels entries; channels tells the instance how many to
        // use.
        parameters->RenderAudio(inputPointers.data(), outputPointers.data(), channels, frames);
        for (int c = 0; c < channels; ++c)
            std::copy_n(floatOutputs[static_cast<size_t>(c)].data(), frames, outputs[c]);
    }

private:
    aax::AAX_IEffectParameters* parameters;
    aax::AAX_CreateEffectGUIProc createGUI;
    aax::AAX_IEffectGUI* gui = nullptr;
    HostController controller;
    std::vector<std::vector<float>> floatInputs;
    std::vector<std::vector<float>> floatOutputs;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
};

class AaxFormat final : public ModuleFormat
{
public:
    explicit AaxFormat(aax::ACFRegisterPluginProc registerPlugin)
    {
        // Registration fails if the entry fails, if no effect was added, if the effect has no
        // parameter procedure, or if no component had matching in and out counts.
        if (registerPlugin(&collection, &collection) != aax::AAX_SUCCESS || collection.effect == nullptr ||
            collection.effect->createParameters == nullptr || collection.effect->channelCounts.empty())
            throw HostError("its AAX description failed");
        BridgedClass bridged;
        bridged.name = collection.effect->name;
        bridged.vendor = collection.manufacturer;
        // Only the Dynamics category maps to a subcategory; any other category becomes plain Fx.
        bridged.subCategories = collection.effect->category == aax::AAX_ePlugInCategory_Dynamics ? "Fx|Dynamics" : "Fx";
        bridged.version = PackedVersionText(collection.version);
        bridged.sdkVersion = "AAX";
        bridged.cid = vst3::MakeClassId(0x41415820 /* AAX */, 0, 0, 0);
        // This object is the context handed back to Create, so the factory's creations dereference
        // it and it must outlive the factory's use.
        factory = MakeBridgeFactory(bridged, Create, this);
    }
    vst3::IPluginFactory& Factory() override { return *factory.get(); }

private:
    static vst3::FUnknown* Create(void* context)
    {
        // The effect is present here because the constructor throws otherwise.
        const HostEffect& effect = *static_cast<AaxFormat*>(context)->collection.effect;
        aax::AAX_IEffectParameters* parameters = effect.createParameters();
        if (parameters == nullptr)
            return nullptr;
        // The largest matching count sets the buffer count: counts {1, 2} give 2. The max with 1
        // covers a count of 0.
        const int maxChannels = std::max(1, *std::max_element(effect.channelCounts.begin(), effect.channelCounts.end()));
        return static_cast<vst3::IAudioProcessor*>(
            new AaxEffect(parameters, effect.createGUI, effect.channelCounts, maxChannels));
    }

    HostCollection collection;
    vst3::IPtr<vst3::IPluginFactory> factory;
};

} // namespace

std::unique_ptr<ModuleFormat> LoadAaxFormat(void* handle)
{
    // Without the registration symbol the module is not treated as AAX, and nullptr is returned
    // instead of throwing.
    void* entry = dlsym(handle, aax::kRegisterPluginProcName);
    if (entry == nullptr)
        return nullptr;
    // The AaxFormat constructor runs registration at once and may throw HostError.
    return std::make_unique<AaxFormat>(reinterpret_cast<aax::ACFRegisterPluginProc>(entry));
}
