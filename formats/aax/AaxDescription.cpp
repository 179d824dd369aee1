/*
 * Describes the plug-in to an AAX host: one descriptor with its names, its category, one component
 * for each channel configuration up to two, and the two create functions, then registers it as the
 * effect. DescribeEffect collects every call's result into err and adds the effect only when all
 * of them succeeded.
 */
#include "formats/aax/AaxDescription.h"

#include <string>
#include <string_view>

#include "formats/aax/AaxIdentity.h"
#include "platform/iplug/AAX_CEffectGUI_IPLUG.h"
#include "platform/iplug/IPlugAAX.h"
#include "plugin/CreatePluginInstance.h"

namespace {

// Reports a failed check to the host, which goes on with the description.
void CheckSucceeded(aax::AAX_Result result)
{
    if (result != aax::AAX_SUCCESS)
        aax::ReportFailedCheck(__FILE__, __LINE__, "err == AAX_SUCCESS");
}

} // namespace

void DescribeStemConfiguration(const iplug::ChannelIO& configuration, aax::AAX_CTypeID nativeId,
                               aax::AAX_CTypeID audioSuiteId, iplug::AAXComponentSetup& setup)
{
    setup.inputStemFormat = iplug::StemFormatForChannels(configuration.inputs);
    setup.outputStemFormat = iplug::StemFormatForChannels(configuration.outputs);
    // One output bus per configuration: no auxiliary output stems.
    setup.auxOutputStems.clear();
    setup.manufacturerId = AaxIdentity::kManufacturerId;
    setup.productId = AaxIdentity::kProductId;
    setup.pluginIdNative = nativeId;
    setup.pluginIdAudioSuite = audioSuiteId;
    setup.canBypass = true;
    setup.inputMIDI = {false, AaxIdentity::kMidiNodeName, 1};
    setup.outputMIDI = {false, AaxIdentity::kMidiNodeName, 0xFFFF};
    setup.transportRequested = true;
    setup.frameworkSetting = 0;
}

aax::AAX_Result DescribeEffect(aax::AAX_ICollection* collection)
{
    aax::AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
    // Without a descriptor nothing is registered, and the host gets the null-object error.
    if (descriptor == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    aax::AAX_Result err = aax::AAX_SUCCESS;

    // The name may hold several names, one per line, up to the first empty one.
    const std::string_view names = PluginIdentity.pluginName;
    for (size_t start = 0; start < names.size();)
    {
        // find gives npos for the last name, so min turns it into the string's end; for
        // "A\nB\n\nC" the loop adds A and B, then stops at the empty line.
        const size_t end = std::min(names.find('\n', start), names.size());
        if (end == start)
            break;
        const std::string name(names.substr(start, end - start));
        err |= descriptor->AddName(name.c_str());
        // Every name also becomes a package name; the result of that call is not collected into
        // err.
        collection->AddPackageName(name.c_str());
        start = end + 1;
    }
    err |= descriptor->AddCategory(AaxIdentity::kCategory);

    const std::vector<iplug::ChannelIO> configurations = iplug::ParseChannelIO(PluginIdentity.channelIO);
    // Configurations past kMaxConfigurations get no ids and are left out; configuration i takes
    // native id kTypeIds[i] and AudioSuite id kTypeIds[i + 2].
    for (size_t i = 0; i < configurations.size() && i < AaxIdentity::kMaxConfigurations; ++i)
    {
        iplug::AAXComponentSetup setup;
        DescribeStemConfiguration(configurations[i], AaxIdentity::kTypeIds[i],
                                  AaxIdentity::kTypeIds[i + AaxIdentity::kMaxConfigurations], setup);
        err |= iplug::DescribeAAXComponent(*descriptor, setup);
        CheckSucceeded(err);
    }

    err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&CreateAaxEffectParameters),
                                  aax::kAAX_ProcPtrID_Create_EffectParameters);
    err |= descriptor->AddProcPtr(reinterpret_cast<void*>(&CreateAaxEffectGUI), aax::kAAX_ProcPtrID_Create_EffectGUI);

    // Because err is an OR of results, any failure above keeps it nonzero, and then the effect is
    // not added.
    if (err == aax::AAX_SUCCESS)
        err = collection->AddEffect(AaxIdentity::kEffectId, descriptor);
    CheckSucceeded(err);

    // The maker name and the version are set even when the effect was not added.
    collection->SetManufacturerName(PluginIdentity.mfrName);
    collection->SetPackageVersion(static_cast<uint32_t>(PluginIdentity.vendorVersion));
    return err;
}

aax::AAX_IEffectParameters* CreateAaxEffectParameters()
{
    std::unique_ptr<Vellumbra> plugin = CreatePluginInstance(iplug::InstanceInfo());
    // Returning null here, before any wrapping, leaves the host with no parameters object.
    if (!plugin)
        return nullptr;
    // The wrapper takes ownership of the plug-in instance.
    return new iplug::IPlugAAX(std::move(plugin));
}

aax::AAX_IEffectGUI* CreateAaxEffectGUI()
{
    return new iplug::AAX_CEffectGUI_IPLUG();
}
