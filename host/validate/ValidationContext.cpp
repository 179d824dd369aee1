#include "host/validate/ValidationContext.h"

#include "host/ParameterLookup.h"

void ValidationContext::Tally(const PluginUnderTest& instance)
{
    heapCalls += instance.HeapCalls();
    blocks += instance.Blocks();
}

vst3::ParamID ParameterId(const HostedPlugin& plugin, const std::string& title)
{
    return ParameterLookup(plugin).Find(title).id;
}
