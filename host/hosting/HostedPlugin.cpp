/*
 * Creates and drives one plug-in instance from a factory. The constructor picks the first audio
 * effect class and creates its component, which must also be the processor and controller. It then
 * initialises the component with the host context and collects the parameter list. Parameter
 * values set on the controller are also queued in pendingChanges, and they reach the processor
 * when DeliverPendingChanges makes a process call without samples after StartProcessing.
 * StopProcessing does nothing when processing is off, so the destructor calls it unconditionally
 * before terminating. State passes in and out through memory streams.
 */
#include "host/hosting/HostedPlugin.h"

#include <cstring>

#include "host/common/HostError.h"
#include "host/states/StateFraming.h"
#include "host/hosting/ValueFormat.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/Utf16.h"

namespace {

// The text of a fixed-size character field, which need not be terminated.
template <size_t N> std::string FieldText(const char (&field)[N])
{
    // strnlen stops at N, so a field that fills its whole array without a terminator yields N
    // characters.
    return std::string(field, strnlen(field, N));
}

vst3::SpeakerArrangement ArrangementFor(int channels)
{
    // 1 maps to mono and any other count to stereo; AcceptsChannels lets only 1 or 2 through.
    return channels == 1 ? vst3::SpeakerArr::kMono : vst3::SpeakerArr::kStereo;
}

} // namespace

HostedPlugin::HostedPlugin(vst3::IPluginFactory& factory, vst3::IRunLoop* runLoop)
    : hostContext(runLoop), componentHandler([this](vst3::int32 flags) {
          // Only the latency flag is handled; it rereads the latency from processor, which is
          // assigned later in this constructor.
          if ((flags & vst3::kLatencyChanged) != 0)
              latency.store(processor->getLatencySamples());
      })
{
    // Class descriptions need IPluginFactory2, so a plain factory is refused.
    auto factory2 = vst3::IPtr<vst3::IPluginFactory2>::Query(&factory);
    if (!factory2)
        throw HostError("the plug-in's factory does not describe its classes");
    vst3::PFactoryInfo factoryInfo{};
    factory2->getFactoryInfo(&factoryInfo);
    description.maker = FieldText(factoryInfo.vendor);
    description.makerUrl = FieldText(factoryInfo.url);
    description.makerEmail = FieldText(factoryInfo.email);

    bool found = false;
    // The search stops at the first class whose category equals the audio effect class; classes
    // whose info cannot be read are skipped.
    for (vst3::int32 index = 0; index < factory2->countClasses() && !found; ++index)
    {
        vst3::PClassInfo2 info{};
        if (factory2->getClassInfo2(index, &info) != vst3::kResultOk)
            continue;
        if (FieldText(info.category) != vst3::kVstAudioEffectClass)
            continue;
        found = true;
        description.cid = info.cid;
        description.name = FieldText(info.name);
        description.category = FieldText(info.category);
        description.subCategories = FieldText(info.subCategories);
        description.classVendor = FieldText(info.vendor);
        description.version = FieldText(info.version);
        description.sdkVersion = FieldText(info.sdkVersion);
    }
    if (!found)
        throw HostError("the plug-in module offers no audio effect");

    void* object = nullptr;
    // createInstance hands over one reference, which Adopt takes without adding another.
    if (factory.createInstance(description.cid, vst3::IComponent::iid, &object) != vst3::kResultOk || !object)
    {
        throw HostError("the plug-in '" + description.name + "' could not be created");
    }
    component = vst3::IPtr<vst3::IComponent>::Adopt(static_cast<vst3::IComponent*>(object));
    // Both interfaces are queried on the same object, so a plug-in whose controller is a separate
    // class is refused below.
    processor = vst3::IPtr<vst3::IAudioProcessor>::Query(component.get());
    controller = vst3::IPtr<vst3::IEditController>::Query(component.get());
    if (!processor || !controller)
        throw HostError("the plug-in '" + description.name + "' is not a single-component effect");
    if (component->initialize(&hostContext) != vst3::kResultOk)
    {
        throw HostError("the plug-in '" + description.name + "' failed to initialise");
    }
    // The handler is set after initialize and is cleared in the destructor before terminate.
    controller->setComponentHandler(&componentHandler);

    for (vst3::int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        vst3::ParameterInfo info{};
        // Parameters that fail to describe themselves are left out, so positions in parameters
        // need not match the controller's indexes.
        if (controller->getParameterInfo(index, info) != vst3::kResultOk)
            continue;
        parameters.push_back({info.id, vst3::String128ToUtf8(info.title), vst3::String128ToUtf8(info.units),
                              info.stepCount, info.defaultNormalizedValue, info.flags});
    }
}

HostedPlugin::~HostedPlugin()
{
    StopProcessing();
    controller->setComponentHandler(nullptr);
    component->terminate();
}

std::string HostedPlugin::ValueText(vst3::ParamID id, double normalized) const
{
    vst3::String128 text{};
    // "?" stands for a value the plug-in cannot put into words.
    if (controller->getParamStringByValue(id, normalized, text) != vst3::kResultOk)
        return "?";
    return vst3::String128ToUtf8(text);
}

double HostedPlugin::PlainValue(vst3::ParamID id, double normalized) const
{
    return controller->normalizedParamToPlain(id, normalized);
}

double HostedPlugin::Normalized(vst3::ParamID id, double plain) const
{
    return controller->plainParamToNormalized(id, plain);
}

double HostedPlugin::CurrentNormalized(vst3::ParamID id) const
{
    return controller->getParamNormalized(id);
}

void HostedPlugin::SetParameter(vst3::ParamID id, double normalized)
{
    controller->setParamNormalized(id, normalized);
    // The point at offset 0 applies from the start of the next block. pendingChanges keeps it
    // until DeliverPendingChanges clears it.
    pendingChanges.AddPoint(id, 0, normalized);
}

bool HostedPlugin::SetNextHeldSetting()
{
    if (heldSettings.empty())
        return false;
    // Settings come out in the order HoldSetting queued them.
    const auto [id, normalized] = heldSettings.front();
    heldSettings.pop_front();
    SetParameter(id, normalized);
    return true;
}

bool HostedPlugin::AcceptsChannels(int channels) const
{
    if (channels != 1 && channels != 2)
        return false;
    vst3::SpeakerArrangement inputs = ArrangementFor(channels);
    vst3::SpeakerArrangement outputs = ArrangementFor(channels);
    // Asks for one input and one output bus with the same arrangement; only kResultTrue counts as
    // accepted.
    return processor->setBusArrangements(&inputs, 1, &outputs, 1) == vst3::kResultTrue;
}

void HostedPlugin::StartProcessing(double sampleRate, int channels, int maxBlockSize)
{
    if (!AcceptsChannels(channels))
    {
        throw HostError("the plug-in '" + description.name + "' does not take " + std::to_string(channels) +
                        " channels (it takes mono or stereo)");
    }
    // Only 64-bit processing is set up below, so a plug-in without it is refused here.
    if (processor->canProcessSampleSize(vst3::kSample64) != vst3::kResultTrue)
    {
        throw HostError("the plug-in '" + description.name + "' does not process 64-bit samples");
    }
    vst3::ProcessSetup setup{vst3::kOffline, vst3::kSample64, maxBlockSize, sampleRate};
    // setActive is tried only after setupProcessing succeeded. A failure of either throws before
    // processing is marked.
    if (processor->setupProcessing(setup) != vst3::kResultOk || component->setActive(true) != vst3::kResultOk)
    {
        throw HostError("the plug-in '" + description.name + "' does not run at " + FormatNumber(sampleRate) +
                        " Hz");
    }
    processor->setProcessing(true);
    processing = true;
    // Reads the latency now that processing is set up.
    HearPluginNotices();
}

void HostedPlugin::DeliverPendingChanges()
{
    // A default ProcessData carries no sample buffers; it serves only to hand over the parameter
    // changes.
    vst3::ProcessData flush;
    flush.processMode = vst3::kOffline;
    flush.inputParameterChanges = &pendingChanges;
    processor->process(flush);
    // Clearing after the call delivers each change once.
    pendingChanges.Clear();
}

void HostedPlugin::StopProcessing()
{
    if (!processing)
        return;
    // Reverses StartProcessing: processing is switched off before the component is deactivated.
    processor->setProcessing(false);
    component->setActive(false);
    processing = false;
}

std::vector<vst3::uint8> HostedPlugin::SaveState() const
{
    // The stream's initial reference is kept by Adopt. The plug-in writes into it, and Bytes
    // returns what was written.
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream());
    if (component->getState(stream.get()) != vst3::kResultOk)
    {
        throw HostError("the plug-in '" + description.name + "' did not give its state");
    }
    return stream->Bytes();
}

bool HostedPlugin::Bypassed() const
{
    for (const ParameterDescription& parameter : parameters)
    {
        // The first parameter flagged as bypass decides, with 0.5 or more counting as on (1.0 on,
        // 0.0 off). Without such a parameter the result is false.
        if ((parameter.flags & vst3::ParameterInfo::kIsBypass) != 0)
            return CurrentNormalized(parameter.id) >= 0.5;
    }
    return false;
}

void HostedPlugin::LoadState(const std::vector<vst3::uint8>& bytes)
{
    // The bytes pass through AsVst3State before the plug-in reads them from the stream.
    auto stream = vst3::IPtr<vst3::MemoryStream>::Adopt(new vst3::MemoryStream(AsVst3State(bytes)));
    if (component->setState(stream.get()) != vst3::kResultOk)
    {
        throw HostError("the plug-in '" + description.name + "' did not accept the state");
    }
}
