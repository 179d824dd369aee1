#pragma once

#include <string>

#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/IPtr.h"

// What a module of another format says about its one effect, for the
// factory that stands for it.
struct BridgedClass
{
    std::string name;
    std::string vendor;
    std::string subCategories;
    std::string version;
    std::string sdkVersion;
    vst3::TUID cid{};
};

// A factory offering the one effect, made by create(context).
vst3::IPtr<vst3::IPluginFactory> MakeBridgeFactory(const BridgedClass& bridged,
                                                   vst3::CPluginFactory::CreateFunction create, void* context);

// "major.minor.patch" of a version packed major << 16 | minor << 8 | patch.
std::string PackedVersionText(uint32_t packed);
