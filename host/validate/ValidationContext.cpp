#include "host/validate/ValidationContext.h"

#include "host/HostError.h"

void ValidationContext::Tally(const PluginUnderTest& instance)
{
    std::lock_guard lock(tallyMutex);
    heapCalls += instance.HeapCalls();
    blocks += instance.Blocks();
}

long ValidationContext::HeapCalls()
{
    std::lock_guard lock(tallyMutex);
    return heapCalls;
}

long ValidationContext::Blocks()
{
    std::lock_guard lock(tallyMutex);
    return blocks;
}

vst3::ParamID ParameterId(const HostedPlugin& plugin, const std::string& title)
{
    for (const ParameterDescription& parameter : plugin.Parameters())
        if (parameter.title == title)
            return parameter.id;
    throw HostError("the plug-in has no parameter '" + title + "'");
}
