/*
 * Loads a shared library with dlopen and tries the VST3, VST2 and AAX entry loaders in that order,
 * keeping the first one that finds its entry. The handle is closed on every failure path, and in
 * the destructor after the format, so the format's objects go before the code they come from.
 */
#include "host/forms/PluginModule.h"

#include <dlfcn.h>

#include <filesystem>

#include "host/common/HostError.h"

PluginModule::PluginModule(const std::string& path)
{
    // A bare file name would make dlopen search the library path instead.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps the
    // plug-in's symbols out of other modules' lookups.
    handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw HostError("cannot load plug-in module '" + path + "': " + dlerror());
    try
    {
        for (auto load : {LoadVst3Format, LoadVst2Format, LoadAaxFormat})
        {
            // A null result means this loader found no entry, so the next one is tried.
            if ((format = load(handle)))
                break;
        }
    }
    catch (const HostError& error)
    {
        dlclose(handle);
        throw HostError("the plug-in module '" + path + "' failed: " + error.what());
    }
    if (!format)
    {
        dlclose(handle);
        throw HostError("'" + path + "' is not a plug-in module: it has no " + vst3::kGetFactoryProcName +
                        ", VSTPluginMain or " + "ACFRegisterPlugin entry");
    }
}

PluginModule::~PluginModule()
{
    // The format is released before dlclose, since its code lives in the module.
    format.reset();
    dlclose(handle);
}

std::string PluginModule::DefaultPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the program's path, the bare file name is returned, which the constructor then opens
    // relative to the working directory.
    if (error)
        return "Vellumbra.so";
    return (self.parent_path() / "Vellumbra.so").string();
}
