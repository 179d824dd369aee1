#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/aax/AAX.h"
#include "plugin/PluginIdentity.h"

// What this deliverable publishes to an AAX host, beside the plug-in's own
// identity (names, maker, version, ids and channel configurations).
struct AaxIdentity
{
    static constexpr const char* kEffectId = "com.Zelvar.aax.Vellumbra";
    static constexpr uint32_t kCategory = aax::AAX_ePlugInCategory_Dynamics;
    static constexpr aax::AAX_CTypeID kManufacturerId = static_cast<aax::AAX_CTypeID>(PluginIdentity.mfrId);
    static constexpr aax::AAX_CTypeID kProductId = static_cast<aax::AAX_CTypeID>(PluginIdentity.uniqueId);
    // Two native ids, then two AudioSuite ids: one of each per channel
    // configuration, so at most two configurations.
    static constexpr std::array<aax::AAX_CTypeID, 4> kTypeIds = {
        aax::FourCharTypeId("IEF1"), aax::FourCharTypeId("IEF2"), aax::FourCharTypeId("IEA1"),
        aax::FourCharTypeId("IEA2")};
    static constexpr size_t kMaxConfigurations = kTypeIds.size() / 2;
    // The plug-in name, a space and "Midi".
    static constexpr const char* kMidiNodeName = "Vellumbra Midi";
};
