/*
 * Looks up the module's factory entry point by symbol in an already opened library handle, calls
 * it, and wraps the factory it returns in a ModuleFormat that adopts that reference for as long as
 * the format lives.
 */
#include <dlfcn.h>

#include "host/common/HostError.h"
#include "host/forms/ModuleFormat.h"
#include "platform/vst3/IPtr.h"

namespace {

class Vst3Format final : public ModuleFormat
{
public:
    explicit Vst3Format(vst3::IPluginFactory* entryFactory)
        : factory(vst3::IPtr<vst3::IPluginFactory>::Adopt(entryFactory))
    {
    }
    vst3::IPluginFactory& Factory() override { return *factory.get(); }

private:
    vst3::IPtr<vst3::IPluginFactory> factory;
};

} // namespace

std::unique_ptr<ModuleFormat> LoadVst3Format(void* handle)
{
    auto entry = reinterpret_cast<vst3::GetFactoryProc>(dlsym(handle, vst3::kGetFactoryProcName));
    // A missing symbol means the module is not of this format, so the caller gets null rather than
    // an error.
    if (entry == nullptr)
        return nullptr;
    vst3::IPluginFactory* factory = entry();
    if (factory == nullptr)
        throw HostError("the plug-in module gave no factory");
    return std::make_unique<Vst3Format>(factory);
}
