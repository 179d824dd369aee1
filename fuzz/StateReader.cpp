// libFuzzer target: arbitrary bytes handed to the plug-in's state reader, as a
// host hands back a stored state. Beyond what the sanitizers catch, a state
// the reader refuses must change nothing: the state saved after it is the
// state saved before it.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzedPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadState(FuzzedPlugin(), data, size);
    return 0;
}
