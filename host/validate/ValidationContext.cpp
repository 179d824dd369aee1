/*
 * Seeds the C library generator with one fixed number just before each like instance is made. Adds
 * instances' heap calls and blocks to the context's tally.
 */
#include "host/validate/ValidationContext.h"

#include <cstdlib>

#include "host/hosting/ParameterLookup.h"

namespace {

constexpr unsigned kInstanceSeed = 1;

} // namespace

void SeedForLikeInstance()
{
    std::srand(kInstanceSeed);
}

std::unique_ptr<PluginUnderTest> ValidationContext::MakeLikeInstance()
{
    SeedForLikeInstance();
    return std::make_unique<PluginUnderTest>(factory, loop);
}

void ValidationContext::Tally(const PluginUnderTest& instance)
{
    heapCalls += instance.HeapCalls();
    blocks += instance.Blocks();
}

vst3::ParamID ParameterId(const HostedPlugin& plugin, const std::string& title)
{
    return ParameterLookup(plugin).Find(title).id;
}
