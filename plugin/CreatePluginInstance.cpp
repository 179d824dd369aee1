#include "plugin/CreatePluginInstance.h"

#include <mutex>

namespace {

std::mutex& CreationLock()
{
    // Made on first use (thread-safe), gone when the module unloads.
    static std::mutex lock;
    return lock;
}

} // namespace

std::unique_ptr<Vellumbra> CreatePluginInstance(const iplug::InstanceInfo& info)
{
    std::lock_guard guard(CreationLock());
    return std::make_unique<Vellumbra>(info);
}
