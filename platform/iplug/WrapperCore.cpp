#include "platform/iplug/WrapperCore.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/iplug/HostValues.h"

namespace iplug {
namespace {

// The whole text as a finite number, with a point whatever the process locale.
std::optional<double> ParseNumber(std::string_view text)
{
    // from_chars takes no plus sign; a host may pass "+3" as typed.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

WrapperCore::WrapperCore(std::unique_ptr<Plugin> ownedPlugin, IHostNotifier& formatHost)
    : plugin(std::move(ownedPlugin)), hostCalls(*plugin, formatHost)
{
    plugin->SetHostNotifier(&hostCalls);
}

WrapperCore::~WrapperCore()
{
    // The size requester belongs to the format's editor, which goes first.
    CloseEditor();
    RunTimersOn(nullptr);
    plugin->SetHostNotifier(nullptr);
}

bool WrapperCore::SetParameterFromHost(int paramIdx, double normalized)
{
    if (!IsParam(paramIdx))
        return false;
    plugin->GetParam(paramIdx)->SetNormalized(Clamp01(normalized));
    hostCalls.QueueForEditor(paramIdx);
    plugin->OnParamChange(paramIdx, kSourceHost, -1);
    return true;
}

int WrapperCore::StepCount(int paramIdx) const
{
    const IParam& param = *plugin->GetParam(paramIdx);
    return param.GetStepped() ? static_cast<int>(std::lround((param.GetMax() - param.GetMin()) / param.GetStep()))
                              : 0;
}

std::string WrapperCore::ValueText(int paramIdx, double normalized) const
{
    const IParam& param = *plugin->GetParam(paramIdx);
    return param.GetDisplayText(param.Constrain(param.FromNormalized(Clamp01(normalized))));
}

std::optional<double> WrapperCore::NormalizedFromText(int paramIdx, std::string_view text) const
{
    const IParam& param = *plugin->GetParam(paramIdx);
    for (int i = 0; i < param.NDisplayTexts(); ++i)
    {
        if (text == param.GetDisplayTextAtIndex(i))
            return param.ToNormalized(i);
    }
    if (const auto plain = ParseNumber(text))
        return param.ToNormalized(*plain);
    return std::nullopt;
}

int WrapperCore::StateEnd(const IByteChunk& chunk, int startPos)
{
    int32_t length = 0;
    if (startPos < 0 || chunk.GetInt32(length, startPos) < 0 || length < 0)
        return -1;
    const int64_t end = static_cast<int64_t>(startPos) + 4 + length;
    return end <= chunk.Size() ? static_cast<int>(end) : -1;
}

int WrapperCore::ReadHostState(const IByteChunk& chunk, int startPos, int trailingBytes)
{
    // The format's own bytes are checked before the plug-in reads anything,
    // so a chunk cut short in them cannot leave the plug-in changed.
    const int end = StateEnd(chunk, startPos);
    if (end < 0 || chunk.Size() - end < trailingBytes)
        return -1;
    // A reader that refuses a state may fill an empty preset slot with the
    // state at the fault; the slots go back to what they were.
    std::vector<IPluginBase::Preset> presets = plugin->CopyPresets();
    plugin->TakeStateReadFailure();
    const int read = plugin->ReadStateChunk(chunk, startPos);
    if (plugin->TakeStateReadFailure() || read < 0)
    {
        plugin->PutBackPresets(std::move(presets));
        return -1;
    }
    plugin->SendAllParamValuesToEditor();
    return read;
}

bool WrapperCore::SetUpProcessing(double sampleRate, int channels, int maxSliceFrames)
{
    setUp.store(false);
    if (!plugin->SupportsSampleRate(sampleRate))
        return false;
    if (static_cast<size_t>(std::max(1, channels)) != scratch.Channels() || std::max(0, maxSliceFrames) != maxSlice)
        PrepareScratch(channels, maxSliceFrames);
    const bool taken = plugin->PrepareProcessing(sampleRate, maxSlice);
    setUp.store(taken && maxSlice > 0);
    return taken;
}

void WrapperCore::GrowSlices(int frames)
{
    if (frames <= maxSlice)
        return;
    PrepareScratch(static_cast<int>(scratch.Channels()), frames);
    plugin->TakeLongerBlocks(frames);
}

void WrapperCore::PrepareScratch(int channels, int maxSliceFrames)
{
    scratch.SetChannels(static_cast<size_t>(std::max(1, channels)));
    scratch.SetFrames(static_cast<size_t>(std::max(0, maxSliceFrames)));
    maxSlice = std::max(0, maxSliceFrames);
}

bool WrapperCore::OpenEditor(webview::WebViewFactory& parent, std::function<void(int, int)> requestSize)
{
    if (!plugin->GetConfig().hasEditor || plugin->IsEditorOpen())
        return false;
    // The editor may ask for a new size while it opens.
    plugin->SetEditorSizeRequester(std::move(requestSize));
    if (plugin->OpenEditor(parent))
        return true;
    plugin->SetEditorSizeRequester(nullptr);
    return false;
}

void WrapperCore::CloseEditor()
{
    plugin->CloseEditor();
    plugin->SetEditorSizeRequester(nullptr);
}

} // namespace iplug
