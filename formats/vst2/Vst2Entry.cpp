/*
 * Builds one VST2 instance for each host call: wraps a new plug-in in the framework's VST2 layer
 * with the host's callback, stores its default preset and returns its effect record with at least
 * one program.
 */
#include "formats/vst2/Vst2Entry.h"

#include "formats/vst2/Vst2Identity.h"
#include "platform/iplug/IPlugVST2.h"
#include "plugin/CreatePluginInstance.h"

namespace {

vst2::AEffect* CreateVst2Instance(vst2::audioMasterCallback host)
{
    iplug::InstanceInfo info;
    info.hostCallback = reinterpret_cast<void*>(host);
    auto* instance = new iplug::IPlugVST2(CreatePluginInstance(info));
    iplug::Plugin& plugin = instance->GetPlugin();
    plugin.StoreDefaultPreset(nullptr, plugin.NPresets());
    vst2::AEffect& effect = instance->GetAEffect();
    // An identity with no preset slots would publish zero programs; this raises the count to
    // kMinPrograms.
    if (effect.numPrograms < Vst2Identity::kMinPrograms)
        effect.numPrograms = Vst2Identity::kMinPrograms;
    return &effect;
}

} // namespace

extern "C" vst2::AEffect* VSTPluginMain(vst2::audioMasterCallback host)
{
    return CreateVst2Instance(host);
}

extern "C" vst2::AEffect* Vst2MainEntry(vst2::audioMasterCallback host)
{
    return CreateVst2Instance(host);
}
