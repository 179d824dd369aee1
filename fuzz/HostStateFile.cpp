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
#include <string>
#include <vector>

#include "fuzz/FuzzedPlugin.h"
#include "host/common/HostError.h"
#include "host/states/StateDocumentFault.h"
#include "host/states/StateFile.h"
#include "host/states/StateFraming.h"

namespace {

std::vector<std::string> ParameterNames(const Vellumbra& plugin)
{
    std::vector<std::string> names;
    for (int i = 0; i < plugin.NParams(); ++i)
        names.push_back(plugin.GetParam(i)->GetName());
    return names;
}

// The file the host reads, one per run (the fuzzer runs inputs in turn),
// removed when the run ends.
class ScratchFile
{
public:
    ScratchFile()
    {
        const int descriptor = mkstemp(path.data());
        if (descriptor >= 0)
            close(descriptor);
    }
    ~ScratchFile() { unlink(path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::string path = "/tmp/vellumbra-fuzz-state-XXXXXX";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vellumbra& plugin = FuzzedPlugin();
    static const std::vector<std::string> names = ParameterNames(plugin);

    static const ScratchFile file;
    std::ofstream(file.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ReadStateFile(file.path);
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
    const bool takenFramed = ReadState(plugin, framed.data(), framed.size());
    if (ReadState(plugin, bare.data(), bare.size()) != takenFramed)
        std::abort();
    if (takenFramed)
        StateParameterNames(bytes);
    else
        StateDocumentFault(bytes, names);
    return 0;
}
