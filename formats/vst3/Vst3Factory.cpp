#include "formats/vst3/Vst3Factory.h"

#include <cstring>
#include <mutex>

#include "platform/iplug/IPlugVST3.h"
#include "platform/vst3/CPluginFactory.h"
#include "plugin/CreatePluginInstance.h"

namespace {

// Hosts may ask for the factory from several threads at once, and release
// it on one thread while asking on another.
std::mutex gPluginFactoryMutex;
vst3::CPluginFactory* gPluginFactory = nullptr; // guarded by gPluginFactoryMutex

// Clears the module's factory pointer when the host releases the last
// reference, so the next GetPluginFactory builds a fresh one. The last
// release holds the lock, so no GetPluginFactory can hand out the factory
// while it is being deleted.
class Vst3PluginFactory final : public vst3::CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;

    vst3::uint32 release() override
    {
        std::lock_guard lock(gPluginFactoryMutex);
        return CPluginFactory::release();
    }

private:
    // Runs inside release, under the lock.
    ~Vst3PluginFactory() override
    {
        if (gPluginFactory == this)
            gPluginFactory = nullptr;
    }
};

template <size_t N> void CopyField(char (&field)[N], const char* text)
{
    std::strncpy(field, text, N - 1);
}

vst3::PFactoryInfo MakeFactoryInfo()
{
    vst3::PFactoryInfo info{};
    CopyField(info.vendor, PluginIdentity.mfrName);
    // No web address or contact e-mail is published: both stay empty.
    info.flags = vst3::PFactoryInfo::kUnicode;
    return info;
}

vst3::PClassInfo2 MakeClassInfo()
{
    vst3::PClassInfo2 info{};
    info.cid = Vst3ClassUid;
    info.cardinality = vst3::PClassInfo::kManyInstances;
    CopyField(info.category, vst3::kVstAudioEffectClass);
    CopyField(info.name, PluginIdentity.pluginName);
    info.classFlags = vst3::kSimpleModeSupported;
    CopyField(info.subCategories, "Fx|Dynamics");
    CopyField(info.version, kVersionText);
    CopyField(info.sdkVersion, "VST 3.7.7");
    return info;
}

} // namespace

vst3::FUnknown* CreateVst3Instance(void* /*context*/)
{
    auto* instance = new iplug::IPlugVST3(CreatePluginInstance(iplug::InstanceInfo()));
    return static_cast<vst3::IAudioProcessor*>(instance);
}

extern "C" vst3::IPluginFactory* GetPluginFactory()
{
    std::lock_guard lock(gPluginFactoryMutex);
    if (gPluginFactory != nullptr)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static const vst3::PFactoryInfo factoryInfo = MakeFactoryInfo();
    static const vst3::PClassInfo2 classInfo = MakeClassInfo();
    gPluginFactory = new Vst3PluginFactory(factoryInfo);
    gPluginFactory->RegisterClass(classInfo, CreateVst3Instance, nullptr);
    return gPluginFactory;
}
