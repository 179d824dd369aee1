#pragma once

#include <memory>
#include <string>

#include "host/forms/ModuleFormat.h"
#include "platform/vst3/IPluginFactory.h"

// A plug-in module loaded from disk, seen only through its entry: the VST3
// factory, the VST2 main entry or the AAX registration, each offered as a
// VST3-shaped factory. Everything created from the factory must be released
// before the module.
class PluginModule
{
public:
    // Throws HostError when the file cannot be loaded or has no entry.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // The default module: Vellumbra.so in the folder of the running program.
    static std::string DefaultPath();

    vst3::IPluginFactory& Factory() const { return format->Factory(); }

private:
    void* handle = nullptr;
    std::unique_ptr<ModuleFormat> format;
};
