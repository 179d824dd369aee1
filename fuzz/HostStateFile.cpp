// libFuzzer target: arbitrary bytes as a state file handed to the host, in
// any form's framing (a VST3 state, a VST2 program or bank, the AAX chunk, a
// bare document), along the host's whole path: its reading of the file, its
// judgement of the framing, the plug-in's reader, then the host's own
// reading of the document (the names it warns of, the fault it reports).
// Beyond what the sanitizers catch: every form gives a state one answer (the
// VST3 framing and the bare chunk the others hand over are taken or refused
// alike), and a state refused changes nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostError.h"
#include "host/StateDocumentFault.h"
#include "host/StateFile.h"
#include "host/StateFraming.h"
#include "platform/iplug/IByteChunk.h"
#include "plugin/CreatePluginInstance.h"

namespace {

std::string_view Text(const iplug::IByteChunk& chunk)
{
    return {reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size())};
}

std::string State(Vellumbra& plugin)
{
    iplug::IByteChunk chunk;
    plugin.WriteStateChunk(chunk);
    return std::string(Text(chunk));
}

// Whether the plug-in takes the bytes, as a host hands them over; a refusal
// must leave its state as it was.
bool Takes(Vellumbra& plugin, const std::vector<uint8_t>& bytes)
{
    const std::string before = State(plugin);
    iplug::IByteChunk chunk;
    chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
    plugin.TakeStateReadFailure();
    const bool taken = plugin.ReadStateChunk(chunk, 0) >= 0 && !plugin.TakeStateReadFailure();
    if (!taken && State(plugin) != before)
        std::abort();
    return taken;
}

std::vector<std::string> ParameterNames(const Vellumbra& plugin)
{
    std::vector<std::string> names;
    for (int i = 0; i < plugin.NParams(); ++i)
        names.push_back(plugin.GetParam(i)->GetName());
    return names;
}

// The file the host reads, one per process (the fuzzer runs inputs in turn).
const std::string& FilePath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/vellumbra-fuzz-state-XXXXXX";
        const int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0)
            close(descriptor);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<Vellumbra> plugin = [] {
        auto instance = CreatePluginInstance(iplug::InstanceInfo());
        instance->Initialise("libFuzzer");
        return instance;
    }();
    static const std::vector<std::string> names = ParameterNames(*plugin);

    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ReadStateFile(FilePath());
    }
    catch (const HostError&)
    {
        return 0;
    }
    if (!StateFramingFault(bytes).empty())
        return 0;
    // The VST3 form reads [length][document][bypass]; the VST2 and AAX forms
    // hand the plug-in [length][document], the host keeping the bypass.
    const std::vector<uint8_t> framed = AsVst3State(bytes);
    const std::vector<uint8_t> bare(framed.begin(), framed.end() - 4);
    const bool takenFramed = Takes(*plugin, framed);
    if (Takes(*plugin, bare) != takenFramed)
        std::abort();
    if (takenFramed)
        StateParameterNames(bytes);
    else
        StateDocumentFault(bytes, names);
    return 0;
}
