#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/iplug/DeferredHostCalls.h"
#include "platform/iplug/IByteChunk.h"
#include "platform/iplug/IHostNotifier.h"
#include "platform/iplug/Plugin.h"
#include "platform/iplug/ScratchChannels.h"
#include "platform/vst3/IRunLoop.h"
#include "platform/webview/WebView.h"

namespace iplug {

// What the three format wrappers do alike, written once: it owns the
// plug-in, passes what the plug-in tells its host through DeferredHostCalls
// (at once inside the host's main-thread entries, MainThreadEntry, which a
// wrapper opens for each of its format's main-thread calls; noted elsewhere),
// sets parameters from the host, reads a host's state whole or not at all,
// renders the host's buffers through scratch copies in slices, keeps silence
// before set-up, wakes the plug-in's main-thread timers and opens its editor
// in the host's window. A wrapper adds only the translation to its format.
class WrapperCore
{
public:
    // How rendered samples reach the host's outputs.
    enum class OutputMode
    {
        kReplace,    // outputs receive the result
        kAccumulate, // the result is added to what the outputs hold
        kDiscard,    // outputs stay untouched (the wrapper fills them itself)
    };

    // formatHost hears, on the main thread, what the plug-in tells its host.
    WrapperCore(std::unique_ptr<Plugin> plugin, IHostNotifier& formatHost);
    ~WrapperCore();
    WrapperCore(const WrapperCore&) = delete;
    WrapperCore& operator=(const WrapperCore&) = delete;

    Plugin& GetPlugin() const { return *plugin; }
    bool IsParam(int paramIdx) const { return paramIdx >= 0 && paramIdx < plugin->NParams(); }

    // A host's change of a parameter, on whatever thread the host makes it:
    // the normalised value (NaN as 0, clamped to 0..1) is stored by the
    // setting rule, queued for the page's next idle tick, and the parameter
    // hook runs there with kSourceHost. What the hook tells the host or the
    // page reaches them from the main thread when this is another. False for
    // an unknown index.
    bool SetParameterFromHost(int paramIdx, double normalized);

    // Steps between a parameter's lowest and highest value; 0 when it is
    // continuous.
    int StepCount(int paramIdx) const;
    // The text a host shows for a normalised value.
    std::string ValueText(int paramIdx, double normalized) const;
    // The normalised value of a text: one of the parameter's value texts, or
    // a number in its unit (with a point, whatever the process locale, and
    // an optional leading plus sign).
    std::optional<double> NormalizedFromText(int paramIdx, std::string_view text) const;

    // Reads the plug-in's state at startPos of a host's chunk, followed by
    // trailingBytes of the format's own. Whole or not at all: a state that
    // is cut short or that the plug-in refuses changes nothing. On success
    // the page receives every value; returns the position behind the
    // plug-in's state, -1 when refused.
    int ReadHostState(const IByteChunk& chunk, int startPos, int trailingBytes = 0);
    // Where the plug-in's state at startPos ends, by its 32-bit length; -1
    // when the length does not lie within the chunk.
    static int StateEnd(const IByteChunk& chunk, int startPos);

    // Main thread, while no block runs: the host sets up processing at a
    // sample rate for `channels` (every input and output it may pass) and
    // slices of at most maxSliceFrames. Only the last set-up counts: after
    // one at a rate the plug-in refuses, nothing runs until the host sets up
    // one it takes (the plug-in keeps what it had, but no block reaches it),
    // as before the first. False when refused.
    bool SetUpProcessing(double sampleRate, int channels, int maxSliceFrames);
    // Whether the last set-up was taken and leaves room for a frame.
    bool IsSetUp() const { return setUp.load(); }
    int MaxSliceFrames() const { return maxSlice; }
    // Audio thread, set up: the host's block outgrew the slices. The slices
    // grow to it (allocating once, at that change) and the plug-in takes it
    // whole, keeping what it holds, where a set-up would reset it.
    void GrowSlices(int frames);

    // Audio thread: renders `frames` of the host's buffers through the
    // plug-in in slices of at most MaxSliceFrames, with `connected` output
    // channels. The plug-in gets copies of the inputs (it may work in place,
    // and a host may pass the same buffers as inputs and outputs); missing
    // channels read silence. The automation comes with the first slice;
    // beforeProcess sees each slice's input copies before the plug-in does.
    // Unless set up (IsSetUp) nothing runs, and replacing outputs are silent.
    template <typename In, typename Out, typename BeforeProcess = std::nullptr_t>
    void Render(const In* const* inputs, int inputChannels, Out* const* outputs, int outputChannels, int frames,
                int connected, OutputMode mode, std::span<const HostParamChange> automation = {},
                BeforeProcess&& beforeProcess = nullptr);

    // Main thread: the plug-in's timer ticks on the host's run loop (null
    // stops it), or is woken by the host's main-thread idle calls.
    void RunTimersOn(vst3::IRunLoop* loop) { plugin->GetIdleTimer().RunOn(loop); }
    void WakeTimers() { plugin->GetIdleTimer().WakeUp(); }

    // Main thread: the editor in the host's window; requestSize asks the
    // host to give the window a new size. False when the plug-in has no
    // editor, it is open already or the window makes no web view.
    bool OpenEditor(webview::WebViewFactory& parent, std::function<void(int, int)> requestSize);
    void CloseEditor();

private:
    void PrepareScratch(int channels, int maxSliceFrames);

    std::unique_ptr<Plugin> plugin;
    ScratchChannels scratch;
    int maxSlice = 0;
    std::atomic<bool> setUp{false};
    DeferredHostCalls hostCalls;
};

template <typename In, typename Out, typename BeforeProcess>
void WrapperCore::Render(const In* const* inputs, int inputChannels, Out* const* outputs, int outputChannels,
                         int frames, int connected, OutputMode mode, std::span<const HostParamChange> automation,
                         BeforeProcess&& beforeProcess)
{
    if (frames < 0 || !setUp.load())
    {
        for (int c = 0; c < outputChannels && mode == OutputMode::kReplace && outputs != nullptr; ++c)
            if (outputs[c] != nullptr)
                std::fill_n(outputs[c], std::max(frames, 0), Out{});
        return;
    }
    if (frames == 0)
    {
        plugin->ProcessHostBlock(nullptr, nullptr, 0, connected, automation);
        return;
    }
    // Double outputs take the result in place; anything else through scratch.
    constexpr bool kInPlace = std::is_same_v<Out, double>;
    const int copied = outputs != nullptr ? std::min(outputChannels, static_cast<int>(scratch.Channels())) : 0;
    for (int done = 0; done < frames;)
    {
        const int part = std::min(maxSlice, frames - done);
        scratch.CopyInputs(inputs, inputChannels, done, part);
        if constexpr (!std::is_same_v<std::decay_t<BeforeProcess>, std::nullptr_t>)
            beforeProcess(scratch.InputPointers(), part);
        scratch.PointOutputsAtScratch();
        if constexpr (kInPlace)
        {
            for (int c = 0; c < copied && mode == OutputMode::kReplace; ++c)
                if (outputs[c] != nullptr)
                    scratch.PointOutput(static_cast<size_t>(c), outputs[c] + done);
        }
        plugin->ProcessHostBlock(scratch.InputPointers(), scratch.OutputPointers(), part, connected,
                                 done == 0 ? automation : std::span<const HostParamChange>());
        if (mode == OutputMode::kAccumulate || (!kInPlace && mode == OutputMode::kReplace))
        {
            for (int c = 0; c < copied; ++c)
            {
                Out* out = outputs[c];
                if (out == nullptr)
                    continue;
                const double* result = scratch.Output(static_cast<size_t>(c));
                for (int k = 0; k < part; ++k)
                    out[done + k] = static_cast<Out>(mode == OutputMode::kAccumulate ? out[done + k] + result[k]
                                                                                      : result[k]);
            }
        }
        done += part;
    }
}

} // namespace iplug
