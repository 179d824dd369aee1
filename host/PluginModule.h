#pragma once

#include <string>

#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IPtr.h"

// A plug-in module loaded from disk, seen only through its factory entry.
// Everything created from the factory must be released before the module.
class PluginModule
{
public:
    // Throws HostError when the file cannot be loaded or has no factory entry.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // The default module: Vellumbra.so in the folder of the running program.
    static std::string DefaultPath();

    vst3::IPluginFactory& Factory() const { return *factory.get(); }

private:
    void* handle = nullptr;
    vst3::IPtr<vst3::IPluginFactory> factory;
};
