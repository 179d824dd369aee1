/*
 * Builds a VST3 factory offering exactly one audio-effect class, described by a BridgedClass and
 * created through the given function and context. Also formats packed version numbers as text.
 */
#include "host/forms/BridgeFactory.h"

#include <cstring>

namespace {

template <size_t N> void CopyField(char (&field)[N], const std::string& text)
{
    // Copies at most N-1 bytes. The fields start zeroed by {}, so the last byte stays a terminator
    // and longer text is cut off.
    std::strncpy(field, text.c_str(), N - 1);
}

} // namespace

vst3::IPtr<vst3::IPluginFactory> MakeBridgeFactory(const BridgedClass& bridged,
                                                   vst3::CPluginFactory::CreateFunction create, void* context)
{
    vst3::PFactoryInfo factoryInfo{};
    CopyField(factoryInfo.vendor, bridged.vendor);
    vst3::PClassInfo2 classInfo{};
    classInfo.cid = bridged.cid;
    // Each create call makes a separate instance.
    classInfo.cardinality = vst3::PClassInfo::kManyInstances;
    CopyField(classInfo.category, vst3::kVstAudioEffectClass);
    CopyField(classInfo.name, bridged.name);
    CopyField(classInfo.subCategories, bridged.subCategories);
    CopyField(classInfo.version, bridged.version);
    CopyField(classInfo.sdkVersion, bridged.sdkVersion);
    auto* factory = new vst3::CPluginFactory(factoryInfo);
    factory->RegisterClass(classInfo, create, context);
    return vst3::IPtr<vst3::IPluginFactory>::Adopt(factory);
}

std::string PackedVersionText(uint32_t packed)
{
    // Major takes the top 16 bits, minor and patch take a byte each: 0x00020A05 gives "2.10.5".
    return std::to_string(packed >> 16 & 0xFFFF) + "." + std::to_string(packed >> 8 & 0xFF) + "." +
           std::to_string(packed & 0xFF);
}
