#pragma once

#include "platform/aax/AAX.h"

namespace aax {

// One channel configuration of an effect: its stems, MIDI nodes and
// properties.
class AAX_IComponentDescriptor
{
public:
    virtual AAX_Result AddAudioIn(AAX_EStemFormat format) = 0;
    virtual AAX_Result AddAudioOut(AAX_EStemFormat format) = 0;
    virtual AAX_Result AddAuxOutputStem(const char* name, AAX_EStemFormat format) = 0;
    virtual AAX_Result AddSideChainIn() = 0;
    virtual AAX_Result AddMIDINode(AAX_EMIDINodeType type, const char* name, uint32_t channelMask) = 0;
    virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

protected:
    ~AAX_IComponentDescriptor() = default;
};

// One effect: its names, category, components and create functions. The
// collection that made it owns it.
class AAX_IEffectDescriptor
{
public:
    // A new component for AddComponent, owned by the descriptor.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* procPtr, AAX_CProcPtrID procID) = 0;

protected:
    ~AAX_IEffectDescriptor() = default;
};

// The host's list of what a plug-in package offers.
class AAX_ICollection
{
public:
    // A new effect descriptor owned by the collection; null when none can be
    // made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;

protected:
    ~AAX_ICollection() = default;
};

// The host's services the plug-in's description may call: reporting a
// check that failed (the description goes on).
class AAX_IHostServices
{
public:
    virtual void HandleAssertFailure(const char* file, int32_t line, const char* note) = 0;

protected:
    ~AAX_IHostServices() = default;
};

} // namespace aax
