#pragma once

#include <dlfcn.h>

#include <string>

#include "platform/vst2/AEffect.h"

// A module's own VST2 entry, for checks that drive the VST2 form as a VST2
// host does; null when the module has none. Closes the module when done with.
class Vst2Entry
{
public:
    explicit Vst2Entry(const std::string& path)
        : handle(dlopen((path.find('/') == std::string::npos ? "./" + path : path).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle != nullptr)
            entry = reinterpret_cast<vst2::VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
    }
    ~Vst2Entry()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    Vst2Entry(const Vst2Entry&) = delete;
    Vst2Entry& operator=(const Vst2Entry&) = delete;

    vst2::VstPluginMainProc Get() const { return entry; }

private:
    void* handle;
    vst2::VstPluginMainProc entry = nullptr;
};
