/*
 * Loads a shared library with dlopen, looks up its factory entry and holds the factory that entry
 * returns. On destruction the factory is released before the library is unloaded. Each failure
 * after loading closes the library before throwing.
 */
#include "host/PluginModule.h"

#include <dlfcn.h>

#include <filesystem>

#include "host/HostError.h"

PluginModule::PluginModule(const std::string& path)
{
    // A bare file name would make dlopen search the library path instead.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps the
    // module's symbols from other libraries.
    handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw HostError("cannot load plug-in module '" + path + "': " + dlerror());
    auto entry = reinterpret_cast<vst3::GetFactoryProc>(dlsym(handle, vst3::kGetFactoryProcName));
    if (entry == nullptr)
    {
        dlclose(handle);
        throw HostError("'" + path + "' is not a plug-in module: it has no " + vst3::kGetFactoryProcName +
                        " entry");
    }
    factory = vst3::IPtr<vst3::IPluginFactory>::Adopt(entry());
    if (!factory)
    {
        dlclose(handle);
        throw HostError("the plug-in module '" + path + "' gave no factory");
    }
}

PluginModule::~PluginModule()
{
    // The factory's code lives in the module, so it must be released before dlclose unmaps it.
    factory = {};
    dlclose(handle);
}

std::string PluginModule::DefaultPath()
{
    std::error_code error;
    // When the running program's path cannot be read, the bare name comes back, which the
    // constructor opens from the working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "Vellumbra.so";
    return (self.parent_path() / "Vellumbra.so").string();
}
