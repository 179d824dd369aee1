// libFuzzer target: arbitrary bytes handed to the plug-in's state reader, as a
// host hands back a stored state. Beyond what the sanitizers catch, a state
// the reader refuses must change nothing: the state saved after it is the
// state saved before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/iplug/IByteChunk.h"
#include "plugin/CreatePluginInstance.h"

namespace {

std::string_view Bytes(const iplug::IByteChunk& chunk)
{
    return {reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size())};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<Vellumbra> plugin = [] {
        auto instance = CreatePluginInstance(iplug::InstanceInfo());
        instance->Initialise("libFuzzer");
        return instance;
    }();

    iplug::IByteChunk input;
    input.PutBytes(data, static_cast<int>(size));
    iplug::IByteChunk before;
    plugin->WriteStateChunk(before);
    plugin->TakeStateReadFailure();
    const bool refused = plugin->ReadStateChunk(input, 0) < 0;
    if (plugin->TakeStateReadFailure() || refused)
    {
        iplug::IByteChunk after;
        plugin->WriteStateChunk(after);
        if (Bytes(after) != Bytes(before))
            std::abort();
    }
    return 0;
}
