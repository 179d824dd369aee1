#pragma once

#include <memory>

#include "platform/vst3/IPluginFactory.h"

// A loaded module seen through its own format's entry, offered to the rest
// of the host as a VST3-shaped factory. Everything made from the factory must
// be released before this goes, and this before the module is unloaded.
class ModuleFormat
{
public:
    virtual ~ModuleFormat() = default;
    virtual vst3::IPluginFactory& Factory() = 0;
};

// Each finds its format's entry in a loaded module (a dlopen handle): null
// when the module has none. Throws HostError when the entry fails.
std::unique_ptr<ModuleFormat> LoadVst3Format(void* handle);
std::unique_ptr<ModuleFormat> LoadVst2Format(void* handle);
std::unique_ptr<ModuleFormat> LoadAaxFormat(void* handle);
