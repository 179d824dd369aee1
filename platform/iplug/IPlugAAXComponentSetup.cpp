/*
 * Builds one AAX component from an AAXComponentSetup. It adds audio stems, aux outputs, an
 * optional side-chain and any requested MIDI nodes, then the id and behaviour properties, and
 * finally hands the component to the effect descriptor. StemFormatForChannels maps a bus's channel
 * count to the stem format a setup names, and gives none for counts no format covers.
 */
#include "platform/iplug/IPlugAAXComponentSetup.h"

#include <array>

namespace iplug {

aax::AAX_EStemFormat StemFormatForChannels(int channels)
{
    // Indexed by channel count: 0 and 11 to 15 have no format, so only 1 to 10 and 16 map to one.
    // For example, 2 gives stereo and 12 gives none.
    static constexpr std::array<aax::AAX_EStemFormat, 17> kByChannels = {
        aax::AAX_eStemFormat_None,       aax::AAX_eStemFormat_Mono,       aax::AAX_eStemFormat_Stereo,
        aax::AAX_eStemFormat_3Channels,  aax::AAX_eStemFormat_4Channels,  aax::AAX_eStemFormat_5Channels,
        aax::AAX_eStemFormat_6Channels,  aax::AAX_eStemFormat_7Channels,  aax::AAX_eStemFormat_8Channels,
        aax::AAX_eStemFormat_9Channels,  aax::AAX_eStemFormat_10Channels, aax::AAX_eStemFormat_None,
        aax::AAX_eStemFormat_None,       aax::AAX_eStemFormat_None,       aax::AAX_eStemFormat_None,
        aax::AAX_eStemFormat_None,       aax::AAX_eStemFormat_16Channels,
    };
    // Negative counts and counts above 16 fall outside the table and also give none.
    if (channels < 0 || channels >= static_cast<int>(kByChannels.size()))
        return aax::AAX_eStemFormat_None;
    return kByChannels[static_cast<size_t>(channels)];
}

aax::AAX_Result DescribeAAXComponent(aax::AAX_IEffectDescriptor& descriptor, const AAXComponentSetup& setup)
{
    aax::AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
    // Without a component nothing is added and the descriptor is left untouched.
    if (component == nullptr)
        return aax::AAX_ERROR_NULL_OBJECT;
    // Each call's result is ORed in and later calls still run. Since AAX_SUCCESS is zero, any
    // failure makes the total non-zero, but the combined bits no longer name one error.
    aax::AAX_Result result = aax::AAX_SUCCESS;
    result |= component->AddAudioIn(setup.inputStemFormat);
    result |= component->AddAudioOut(setup.outputStemFormat);
    for (const AAXAuxOutputStem& stem : setup.auxOutputStems)
        result |= component->AddAuxOutputStem(stem.name.c_str(), stem.format);
    if (setup.sideChainInput)
        result |= component->AddSideChainIn();
    // The nodes are visited in a fixed order (global, local input, local output), and each is
    // added only when requested.
    const std::array<std::pair<aax::AAX_EMIDINodeType, const AAXMIDINodeSetup*>, 3> nodes = {{
        {aax::AAX_eMIDINodeType_Global, &setup.globalMIDI},
        {aax::AAX_eMIDINodeType_LocalInput, &setup.inputMIDI},
        {aax::AAX_eMIDINodeType_LocalOutput, &setup.outputMIDI},
    }};
    for (const auto& [type, node] : nodes)
    {
        if (node->requested)
            result |= component->AddMIDINode(type, node->name.c_str(), node->channelMask);
    }
    // The four ids go out as property values, and any left unset stays kNone.
    result |= component->AddProperty(aax::AAX_eProperty_ManufacturerID,
                                      static_cast<aax::AAX_CPropertyValue>(setup.manufacturerId));
    result |= component->AddProperty(aax::AAX_eProperty_ProductID,
                                      static_cast<aax::AAX_CPropertyValue>(setup.productId));
    result |= component->AddProperty(aax::AAX_eProperty_PlugInID_Native,
                                      static_cast<aax::AAX_CPropertyValue>(setup.pluginIdNative));
    result |= component->AddProperty(aax::AAX_eProperty_PlugInID_AudioSuite,
                                      static_cast<aax::AAX_CPropertyValue>(setup.pluginIdAudioSuite));
    result |= component->AddProperty(aax::AAX_eProperty_CanBypass, setup.canBypass ? 1 : 0);
    result |= component->AddProperty(aax::AAX_eProperty_UsesTransport, setup.transportRequested ? 1 : 0);
    // Side-chain support is published as a property as well as by the input added above, both from
    // the same flag.
    result |= component->AddProperty(aax::AAX_eProperty_SupportsSideChainInput, setup.sideChainInput ? 1 : 0);
    result |= component->AddProperty(aax::AAX_eProperty_FrameworkSetting, setup.frameworkSetting);
    // The component is added last, once all its properties are set, and its result joins the rest.
    result |= descriptor.AddComponent(component);
    return result;
}

} // namespace iplug
