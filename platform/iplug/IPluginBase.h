#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/iplug/ChannelIO.h"
#include "platform/iplug/Config.h"
#include "platform/iplug/IByteChunk.h"
#include "platform/iplug/IParam.h"

namespace iplug {

// Host identifiers the framework derives from the host's name.
enum HostId
{
    kHostUnknown = 0,
    kHostLogic = 21,
};

// Identity, parameters, preset slots and host identity of a plug-in
// instance, all set up from the configuration record.
class IPluginBase
{
public:
    struct Preset
    {
        bool filled = false;
        std::string name;
        IByteChunk state;
    };

    explicit IPluginBase(const Config& config);
    virtual ~IPluginBase() = default;
    IPluginBase(const IPluginBase&) = delete;
    IPluginBase& operator=(const IPluginBase&) = delete;

    const Config& GetConfig() const { return config; }
    int NParams() const { return config.nParams; }
    IParam* GetParam(int paramIdx) { return &params[static_cast<size_t>(paramIdx)]; }
    const IParam* GetParam(int paramIdx) const { return &params[static_cast<size_t>(paramIdx)]; }

    const std::vector<ChannelIO>& GetChannelIO() const { return channelIO; }
    int MaxNInputChannels() const { return maxInputs; }
    int MaxNOutputChannels() const { return maxOutputs; }
    // Editor size limits, each pair ordered smaller first.
    int GetMinWidth() const { return minWidth; }
    int GetMaxWidth() const { return maxWidth; }
    int GetMinHeight() const { return minHeight; }
    int GetMaxHeight() const { return maxHeight; }

    // Identifies the host from its name (case-insensitive) and keeps the
    // version it gives.
    void SetHost(std::string_view hostName, int version = 0);
    int GetHost() const { return hostId.load(); }
    int GetHostVersion() const { return hostVersion.load(); }

    // State hooks: append the whole state to a chunk / read it back from a
    // position and return the position behind it (-1 when unreadable). A
    // plug-in without chunk state stores nothing.
    virtual bool WriteStateChunk(IByteChunk& chunk) { return chunk.Size() > 0; }
    virtual int ReadStateChunk(const IByteChunk& chunk, int startPos)
    {
        return startPos <= chunk.Size() ? startPos : -1;
    }

    // Whether the state at startPos holds the settings the instance has
    // now, compared within `tolerance`. By default: whether it holds the
    // bytes WriteStateChunk would write.
    virtual bool IsStateCurrent(const IByteChunk& chunk, int startPos, double tolerance) const;

    int NPresets() const { return static_cast<int>(presets.size()); }
    const Preset& GetPreset(int index) const { return presets[static_cast<size_t>(index)]; }
    // count times: fills the first unfilled preset slot with the current
    // state (WriteStateChunk) under name, "Empty" when none is given. Does
    // nothing once every slot is filled.
    void StoreDefaultPreset(const char* name = nullptr, int count = 1);
    int GetCurrentPresetIdx() const { return currentPreset; }
    // Makes an existing slot the current one; false when there is none.
    bool SetCurrentPresetIdx(int index);
    // Names a slot and marks it filled or not, as a stored bank says.
    void NamePreset(int index, std::string name, bool filled);
    // Rewrites a slot's state from the current state.
    void CapturePreset(int index);
    // Applies a filled slot's state; false when it holds none or it does not
    // read.
    bool RestorePreset(int index);
    // Every slot as it is, and every slot put back from such a copy: what
    // keeps the slots as they were when a host's state is refused.
    std::vector<Preset> CopyPresets() const { return presets; }
    void PutBackPresets(std::vector<Preset> copy);

    // A state reader that could not apply the document it was handed notes
    // it here, so the format layer answers the host that the restore failed
    // instead of claiming success. Both run on the thread that sets the state.
    void NoteStateReadFailed() { stateReadFailed = true; }
    // Whether a read failed since the last call; clears the note.
    bool TakeStateReadFailure() { return std::exchange(stateReadFailed, false); }

private:
    const Config config;
    std::unique_ptr<IParam[]> params;
    std::vector<ChannelIO> channelIO;
    int maxInputs = 0;
    int maxOutputs = 0;
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
    std::vector<Preset> presets;
    int currentPreset = 0;
    std::atomic<int> hostId{kHostUnknown};
    std::atomic<int> hostVersion{0};
    bool stateReadFailed = false;
};

} // namespace iplug
