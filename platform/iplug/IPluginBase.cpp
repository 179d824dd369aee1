/*
 * Derives a plug-in's fixed set-up from its Config and keeps its preset slots. The constructor
 * sizes the parameters and presets, with negative counts becoming zero. It also orders each editor
 * size pair and finds the largest input and output counts over the parsed channel configurations.
 * Preset states are written and read through the virtual WriteStateChunk and ReadStateChunk hooks,
 * so they hold whatever a subclass stores. Methods taking a preset index, other than
 * SetCurrentPresetIdx, require it to be below NPresets.
 */
#include "platform/iplug/IPluginBase.h"

#include <algorithm>

namespace iplug {

IPluginBase::IPluginBase(const Config& configuration)
    : config(configuration),
      params(std::make_unique<IParam[]>(static_cast<size_t>(std::max(0, configuration.nParams)))),
      channelIO(ParseChannelIO(configuration.channelIO)),
      minWidth(std::min(configuration.minWidth, configuration.maxWidth)),
      maxWidth(std::max(configuration.minWidth, configuration.maxWidth)),
      minHeight(std::min(configuration.minHeight, configuration.maxHeight)),
      maxHeight(std::max(configuration.minHeight, configuration.maxHeight)),
      presets(static_cast<size_t>(std::max(0, configuration.nPresets)))
{
    // Both maxima start at 0, so an empty channel list leaves them at 0.
    for (const ChannelIO& io : channelIO)
    {
        maxInputs = std::max(maxInputs, io.inputs);
        maxOutputs = std::max(maxOutputs, io.outputs);
    }
}

void IPluginBase::SetHost(std::string_view hostName, int version)
{
    hostVersion.store(version);
    // ASCII lower case, independent of the process locale.
    std::string lower(hostName);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // A substring match after lowering, so "Logic Pro" is recognised; every other name is unknown.
    hostId.store(lower.find("logic") != std::string::npos ? kHostLogic : kHostUnknown);
}

void IPluginBase::StoreDefaultPreset(const char* name, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Each pass searches from the first slot, so count passes fill consecutive empty slots and
        // stop once none is left.
        auto slot = std::find_if(presets.begin(), presets.end(), [](const Preset& p) { return !p.filled; });
        if (slot == presets.end())
            return;
        slot->filled = true;
        slot->name = name != nullptr ? name : "Empty";
        // Cleared first because WriteStateChunk appends to the chunk.
        slot->state.Clear();
        WriteStateChunk(slot->state);
    }
}

bool IPluginBase::IsStateCurrent(const IByteChunk& chunk, int startPos, double /*tolerance*/) const
{
    IByteChunk current;
    // Writing is a read of the parameters, but the hook is not const.
    if (!const_cast<IPluginBase*>(this)->WriteStateChunk(current) || startPos < 0 ||
        chunk.Size() - startPos != current.Size())
        return false;
    return std::equal(current.GetData(), current.GetData() + current.Size(), chunk.GetData() + startPos);
}

bool IPluginBase::SetCurrentPresetIdx(int index)
{
    if (index < 0 || index >= NPresets())
        return false;
    currentPreset = index;
    return true;
}

void IPluginBase::NamePreset(int index, std::string name, bool filled)
{
    Preset& slot = presets[static_cast<size_t>(index)];
    slot.name = std::move(name);
    slot.filled = filled;
}

void IPluginBase::CapturePreset(int index)
{
    Preset& slot = presets[static_cast<size_t>(index)];
    slot.state.Clear();
    WriteStateChunk(slot.state);
}

void IPluginBase::PutBackPresets(std::vector<Preset> copy)
{
    // A copy with a different slot count is ignored.
    if (copy.size() == presets.size())
        presets = std::move(copy);
}

bool IPluginBase::RestorePreset(int index)
{
    const Preset& slot = presets[static_cast<size_t>(index)];
    // An unfilled slot is not read at all.
    return slot.filled && ReadStateChunk(slot.state, 0) >= 0;
}

} // namespace iplug
