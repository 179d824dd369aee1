#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "dsp/meters/AutoGainVU.h"
#include "dsp/tape/CassetteFreqResponseProcessor.h"
#include "dsp/eq/EqFilterBand.h"
#include "dsp/desk/MixerChannel.h"
#include "dsp/oversampling/PolyphaseOversampler.h"
#include "dsp/dynamics/Saturator.h"
#include "dsp/dynamics/SimpleLimiter.h"
#include "platform/iplug/InstanceInfo.h"
#include "platform/iplug/Plugin.h"
#include "plugin/MeterCtrlTag.h"

// The cassette deck and mixing desk plug-in. Owns the whole signal chain:
// input gain and meters, then, inside the oversampler, the desk section (two
// channel models and five EQ bands) and the tape section (saturator, true-peak
// limiter, -6 dB trim, tape model with hiss) in the order "Routing" selects,
// then the output gain and output meters.
//
// Threads. ProcessBlock runs on the audio thread, host automation there too.
// The main thread runs the initial parameter pass, resets when the host sets
// up or stops processing, state restores, page edits and the idle tick. A
// host may also set parameters on a thread of its own between blocks (VST2's
// setParameter, AAX's parameter set). No thread but the block's own
// reconfigures the DSP objects while a block may run: once the host has set
// up processing, an "Oversampling" change made elsewhere is posted (one
// atomic flag) and applied by the audio thread at the start of its next
// block, so each block runs wholly with the old or the new settings and the
// audio thread never waits. The other parameter setters are single atomic
// stores that the DSP objects pick up at their next block. What a change
// tells the host or shows on the page goes out from the main thread
// (CanCallHostNow), so changes elsewhere allocate nothing and wait for nothing.
class Vellumbra : public iplug::Plugin
{
public:
    explicit Vellumbra(const iplug::InstanceInfo& info);
    ~Vellumbra() override;

    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    void ResetDsp() override;
    // Host rates from 8000 to 768000 Hz: the range the chain's fixed stages
    // are designed for; four times the highest still fits the integer rates
    // the DSP objects take.
    bool SupportsSampleRate(double sampleRate) const override;
    void ApplyParamChange(int paramIdx) override;
    // A restore sets the values its document holds: gain compensation does
    // not move "Output Gain" away from the value stored with it.
    void OnParamChange(int paramIdx, iplug::ParamChangeSource source, int sampleOffset) override;
    // The editor hooks, defined with the editor in VellumbraEditor.cpp.
    void RunIdleTick() override;
    void SendEditorInfo() override;
    bool HandleArbitraryMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override;
    void ResizeEditor(int width, int height) override;
    void EditorClosed() override;
    void UpdateEditorForParam(int paramIdx, iplug::ParamChangeSource source) override;
    float GetWindowScale(unsigned dpi) override;
    // The state document's hooks, defined with it in StateChunk.cpp.
    bool WriteStateChunk(iplug::IByteChunk& chunk) override;
    int ReadStateChunk(const iplug::IByteChunk& chunk, int startPos) override;
    bool IsStateCurrent(const iplug::IByteChunk& chunk, int startPos, double tolerance) const override;

    // The meter's last level in dB, its +10 dB offset included; minus
    // infinity after silence, -120 before the first measurement.
    double GetMeterLevelDb(MeterCtrlTag tag) const { return detectors[tag].GetLevelDb(); }

private:
    // The chain proper, at the oversampled rate: m frames of the first
    // channelCount arrays of in, processed in place, written to out.
    void OversampledChain(double** in, double** out, int m);
    void MixerStage(double** in, int m);
    // A block can overflow inside the chain although its input is finite,
    // and leave filter histories that are not finite, which would keep every
    // later block so. Such a block comes out silent and every history in the
    // chain starts again from silence, so the next block is heard again.
    void RestartChainFromSilence(double** io, int nFrames);
    // The meters' followers overflow at about 1e308 and would read infinity
    // from then on: they start again from silence after such a block.
    void RestartOverflowedDetectors();
    void TapeStage(double** in, int m);
    // The five EQ bands in the order the mixer stage runs them.
    std::array<EqFilterBand*, 5> EqBandsInOrder() const;

    // What both hooks do with a parameter's value: writes its link slot and
    // sets the chain from it (OnParamChange with the framework's source,
    // ApplyParamChange without one); compensate false for a restore, which
    // keeps the stored output gain.
    void UpdateChainFromParam(int paramIdx, bool compensate);
    // The idle tick's two parts: the parameter link, then the meters.
    void AdoptLinkedParams();
    void SendMeterLevels();

    void HandOutChannelCount(int count);
    // Prepares the oversampler's buffers (clearing its states) when the
    // host's maximum block size differs from the one they were made for.
    void FollowHostBlockSize();
    // Audio thread: a host that announces no block size may send a longer
    // block mid-stream; the buffers grow for it and every filter keeps its
    // history.
    void GrowForHostBlockSize();
    void ApplyGainCompensation();
    void ApplyHighShelfGain(double gainDb);
    void ApplyLowShelfGain(double gainDb);
    void SelectTapeFromParams();
    // A choice that resolves to the factor in use changes nothing: hosts
    // resend unchanged automation every block, and every restore resends it.
    void ApplyOversamplingChoice(double choice);
    // Steps of an oversampling change that touch the DSP objects: the new
    // factor, buffers prepared for the current block size, then a reset.
    void ApplyOversamplingFactor(OversamplingFactor factor);
    // At set-up: fresh true-peak states for every factor at the host rate,
    // so a factor or channel change on the audio thread allocates nothing.
    void PrepareLimiterStates();
    // Applies a posted "Oversampling" change; false when none was waiting.
    bool ApplyPostedOversampling();
    // Sample rates and fixed settings of every DSP object.
    void ResetDspSettings();
    // Whether this thread may reconfigure the DSP objects now: inside this
    // instance's audio callback, or before the host has set up processing.
    bool CanReconfigureDspNow() const { return IsAudioCallbackThread() || !IsProcessingPrepared(); }

    // Connected output channels last handed to the DSP objects (0, 1 or 2).
    std::atomic<int32_t> channelCount{2};
    bool channelCountHandedOut = false; // audio thread only
    // The block size the oversampler's buffers are prepared for.
    std::atomic<int32_t> blockSize{PolyphaseOversampler::kDefaultBlockSize};
    // The host rate, truncated, that the last reset set the chain up for.
    // Deliberately kept although nothing reads it: the record, beside the
    // factor, of the rate an instance runs at, for whoever inspects it.
    std::atomic<int32_t> sampleRateInt{0};
    std::atomic<int32_t> oversamplingFactor{1};
    std::atomic<double> inputGain{1.0};
    std::atomic<double> outputGain{1.0};

    std::unique_ptr<Saturator> saturator;
    std::unique_ptr<SimpleLimiter> simpleLimiter;
    std::unique_ptr<CassetteFreqResponseProcessor> tapeProcessor;
    std::array<std::unique_ptr<MixerChannel>, 2> mixerChannels;
    std::unique_ptr<EqFilterBand> HighShelfBand;
    std::unique_ptr<EqFilterBand> HighShelfUpperBand;
    std::unique_ptr<EqFilterBand> HighShelfTiltBand;
    std::unique_ptr<EqFilterBand> PeakBand;
    std::unique_ptr<EqFilterBand> LowShelfBand;
    std::array<AutoGainVU, kNumMeters> detectors;
    PolyphaseOversampler oversampler{kFactorNone, true, 2, 2, kFactor4x};

    // The factor last chosen, applied or waiting for the audio thread.
    std::atomic<int> chosenFactor{kFactorNone};
    // chosenFactor is waiting for the audio thread: set by any thread that
    // may not reconfigure now, taken at the start of the next block.
    std::atomic<bool> oversamplingPosted{false};
};
