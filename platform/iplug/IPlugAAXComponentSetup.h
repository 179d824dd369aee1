#pragma once

#include <string>
#include <vector>

#include "platform/aax/AAX_ICollection.h"

namespace iplug {

// A MIDI node a component may ask the host for.
struct AAXMIDINodeSetup
{
    bool requested = false;
    std::string name;
    uint32_t channelMask = 0xFFFF;
};

// An auxiliary output stem of a component.
struct AAXAuxOutputStem
{
    std::string name;
    aax::AAX_EStemFormat format = aax::AAX_eStemFormat_Mono;
};

// What the framework needs to describe one component (one channel
// configuration) of an effect, starting from the framework's defaults.
struct AAXComponentSetup
{
    static constexpr aax::AAX_CTypeID kNone = aax::FourCharTypeId("none");

    AAXMIDINodeSetup globalMIDI{false, "GlobalMIDI", 0xFFFF};
    AAXMIDINodeSetup inputMIDI{false, "InputMIDI", 0xFFFF};
    AAXMIDINodeSetup outputMIDI{false, "OutputMIDI", 0xFFFF};
    bool transportRequested = false;
    std::vector<AAXAuxOutputStem> auxOutputStems;
    aax::AAX_EStemFormat inputStemFormat = aax::AAX_eStemFormat_Mono;
    aax::AAX_EStemFormat outputStemFormat = aax::AAX_eStemFormat_Mono;
    bool canBypass = true;
    bool sideChainInput = false;
    aax::AAX_CTypeID manufacturerId = kNone;
    aax::AAX_CTypeID productId = kNone;
    aax::AAX_CTypeID pluginIdNative = kNone;
    aax::AAX_CTypeID pluginIdAudioSuite = kNone;
    // Published as the component's last property; its meaning is the
    // framework's.
    aax::AAX_CPropertyValue frameworkSetting = 0;
};

// The stem format of a bus of `channels` channels; none for counts without
// one.
aax::AAX_EStemFormat StemFormatForChannels(int channels);

// Adds one component described by setup to the effect; the OR of the
// results of the calls it makes.
aax::AAX_Result DescribeAAXComponent(aax::AAX_IEffectDescriptor& descriptor, const AAXComponentSetup& setup);

} // namespace iplug
