#include "plugin/Vellumbra.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "dsp/common/Decibels.h"
#include "dsp/desk/MixerChannelMode.h"
#include "plugin/LinkedParamValues.h"
#include "plugin/OversamplingChoice.h"
#include "plugin/ParamTable.h"
#include "plugin/PluginIdentity.h"
#include "plugin/ShelfGainMapping.h"
#include "plugin/VellumbraEditor.h"

namespace {

// The tape stage runs 6 dB down between the limiter and the tape model.
const double kTapeStageTrim = DbToGain(-6.0);

// Logic is told an effectively endless tail so it never stops calling us.
constexpr int kHostIdLogic = iplug::kHostLogic;
constexpr int kLogicTailSamples = 0xFFFFFF;

// Desk channels and bands work at this rate until the host's first reset.
constexpr int kConstructionRate = 44100;

constexpr double kLimiterReleaseMs = 50.0;
constexpr double kLimiterInputGainDb = 3.0;
constexpr double kLimiterThresholdDb = 0.0;
// 0 dB on purpose: the drive gain is then exactly 1.0 and the saturator
// shapes the tape stage's level as it arrives.
constexpr double kSaturatorDriveDb = 0.0;

// 0 on purpose: the desk channels keep their full drive and widest band limits.
constexpr double kDeskAmount = 0.0;
// Set once, at construction: resets leave the trim as it is.
constexpr double kDeskTrimDb = -1.9;
// Deliberately one step below the double nearest 10.8, not a misspelt 10.8:
// the drive enters each desk channel as 1/g and leaves it as g, whose
// rounding shows in every output sample, and sessions have always run with
// this exact value.
constexpr double kDeskDriveDb = 10.799999999999999;
const double kDeskHissLevel = DbToGain(-90.0);

constexpr double kLowestHostRate = 8000.0;
constexpr double kHighestHostRate = 768000.0;

constexpr double kDetectorGateDb = -100.0;
constexpr double kDetectorLevelOffsetDb = 10.0;

// One pass over the block without a branch per sample, which the compiler
// vectorises: |x| is not <= the largest double exactly when x is infinite or
// NaN.
bool AllFinite(double* const* channels, int count, int n)
{
    constexpr double largest = std::numeric_limits<double>::max();
    bool notFinite = false;
    for (int c = 0; c < count; ++c)
    {
        const double* samples = channels[c];
        for (int k = 0; k < n; ++k)
            notFinite |= !(std::fabs(samples[k]) <= largest);
    }
    return !notFinite;
}

void ConfigureDeskChannel(MixerChannel& channel, int rate)
{
    channel.SetMode(kMixerModeEmphasisedDrive);
    channel.SetSampleRate(rate);
    channel.SetAmount(kDeskAmount);
    channel.SetDriveDb(kDeskDriveDb);
    channel.SetHissLevel(kDeskHissLevel);
    channel.SetNonlinearBypass(true);
}

void ConfigureBand(EqFilterBand& band, EqFilterType type, double slope, int hz)
{
    band.SetSampleRate(kConstructionRate);
    band.SetType(type);
    band.SetQ(slope);
    band.SetFrequency(hz);
    band.SetGainDb(0.0);
}

} // namespace

Vellumbra::Vellumbra(const iplug::InstanceInfo& info) : Plugin(info, PluginIdentity)
{
    for (int i = 0; i < kNumParams; ++i)
        DeclareParam(*GetParam(i), kParamTable[static_cast<size_t>(i)]);
    SetEditorInitFunction([this] { LoadEditorPage(*this); });

    saturator = std::make_unique<Saturator>();
    simpleLimiter = std::make_unique<SimpleLimiter>();
    tapeProcessor = std::make_unique<CassetteFreqResponseProcessor>();
    // Each desk channel draws its detune from rand(): left first, then right.
    for (auto& channel : mixerChannels)
    {
        channel = std::make_unique<MixerChannel>();
        channel->SetTrimDb(kDeskTrimDb);
        ConfigureDeskChannel(*channel, kConstructionRate);
    }
    // At the framework's rate, for blocks a host runs before (or without)
    // setting up at a rate the plug-in serves.
    PrepareLimiterStates();

    // Each band draws two values of rand(), in this order.
    HighShelfBand = std::make_unique<EqFilterBand>();
    HighShelfUpperBand = std::make_unique<EqFilterBand>();
    HighShelfTiltBand = std::make_unique<EqFilterBand>();
    PeakBand = std::make_unique<EqFilterBand>();
    LowShelfBand = std::make_unique<EqFilterBand>();

    ConfigureBand(*HighShelfBand, kEqRbjHighShelf, 0.4, 1100);
    ConfigureBand(*HighShelfUpperBand, kEqRbjHighShelf, 0.5, 4000);
    ConfigureBand(*HighShelfTiltBand, kEqRbjLowShelf, 0.4, 1100);
    // The peak band keeps its class defaults: band shelf at 1000 Hz.
    PeakBand->SetSampleRate(kConstructionRate);
    PeakBand->SetQ(0.4);
    PeakBand->SetGainDb(0.0);
    ConfigureBand(*LowShelfBand, kEqRbjLowShelf, 0.7, 150);
}

Vellumbra::~Vellumbra()
{
    // Deliberately the order the owned blocks were made in, not the reverse
    // order the members would take by themselves: the release order this
    // plug-in has always had. No block refers to another, so it changes no
    // result. The oversampler and the detectors follow as members; the
    // framework base, with the idle timer that reads the detectors, goes last.
    saturator.reset();
    simpleLimiter.reset();
    tapeProcessor.reset();
    for (auto& channel : mixerChannels)
        channel.reset();
    HighShelfBand.reset();
    HighShelfUpperBand.reset();
    HighShelfTiltBand.reset();
    PeakBand.reset();
    LowShelfBand.reset();
}

void Vellumbra::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    ApplyPostedOversampling();

    const int connected = ConnectedOutputChannels();
    if (!channelCountHandedOut || connected != channelCount.load())
        HandOutChannelCount(connected);

    GrowForHostBlockSize();

    const int channels = channelCount.load();
    const double gain = inputGain.load();
    // A stereo block meters both channels in one pass once both are scaled;
    // the channels are separate buffers, so the order does not change a bit.
    const bool stereoInputs = channels == 2 && inputs[0] != inputs[1];
    for (int c = 0; c < channels; ++c)
    {
        double* samples = inputs[c];
        for (int k = 0; k < nFrames; ++k)
        {
            // A sample that is not finite would poison every filter state
            // behind it for good: it enters as silence.
            const double x = samples[k] * gain;
            samples[k] = std::isfinite(x) ? x : 0.0;
        }
        if (!stereoInputs)
            detectors[kMeterInputLeft + c].Process(&inputs[c], nFrames);
    }
    if (stereoInputs)
        AutoGainVU::ProcessPair(detectors[kMeterInputLeft], detectors[kMeterInputRight], inputs[0], inputs[1], nFrames);

    oversampler.Process(inputs, inputs, nFrames, channels, channels,
                        [this](double** in, double** out, int m) { OversampledChain(in, out, m); });
    if (!AllFinite(inputs, channels, nFrames))
        RestartChainFromSilence(inputs, nFrames);

    // Paired metering only where the right copy cannot read what the left
    // meter's gain wrote.
    const bool stereoOutputs = channels == 2 && outputs[0] != outputs[1] && inputs[1] != outputs[0];
    for (int c = 0; c < channels; ++c)
    {
        if (outputs[c] != inputs[c])
            std::copy_n(inputs[c], nFrames, outputs[c]);
        if (!stereoOutputs)
            detectors[kMeterOutputLeft + c].Process(&outputs[c], nFrames);
    }
    if (stereoOutputs)
        AutoGainVU::ProcessPair(detectors[kMeterOutputLeft], detectors[kMeterOutputRight], outputs[0], outputs[1],
                                nFrames);
    RestartOverflowedDetectors();
}

void Vellumbra::RestartChainFromSilence(double** io, int nFrames)
{
    const int channels = channelCount.load();
    for (int c = 0; c < channels; ++c)
        std::fill_n(io[c], nFrames, 0.0);
    oversampler.ClearStates();
    for (auto& channel : mixerChannels)
        channel->ClearHistories();
    for (EqFilterBand* band : EqBandsInOrder())
        band->ClearHistories();
    saturator->ClearHistories();
    simpleLimiter->RestartFromSilence();
    tapeProcessor->ClearHistories();
}

void Vellumbra::RestartOverflowedDetectors()
{
    // A follower that overflowed reads infinity for good; it has no other
    // way to be infinite.
    for (AutoGainVU& detector : detectors)
        if (detector.GetLevelDb() == std::numeric_limits<double>::infinity())
            detector.Reset();
}

void Vellumbra::FollowHostBlockSize()
{
    const int hostBlockSize = GetBlockSize();
    if (hostBlockSize == blockSize.load())
        return;
    blockSize.store(hostBlockSize);
    oversampler.PrepareBuffers(hostBlockSize);
}

void Vellumbra::GrowForHostBlockSize()
{
    const int hostBlockSize = GetBlockSize();
    if (hostBlockSize <= blockSize.load())
        return;
    blockSize.store(hostBlockSize);
    oversampler.GrowBuffers(hostBlockSize);
}

void Vellumbra::HandOutChannelCount(int count)
{
    channelCount.store(count);
    channelCountHandedOut = true;
    simpleLimiter->SetChannels(count);
    for (EqFilterBand* band : EqBandsInOrder())
        band->SetChannels(count);
    tapeProcessor->SetChannels(count);
    saturator->SetChannels(count);
}

void Vellumbra::OversampledChain(double** in, double** out, int m)
{
    const double routing = GetParam(kRouting)->Value();
    if (routing == 0.0)
        MixerStage(in, m);
    if (GetParam(kTapeEnabled)->Value() >= 0.5)
        TapeStage(in, m);
    if (routing == 1.0)
        MixerStage(in, m);

    const int channels = channelCount.load();
    const double gain = outputGain.load();
    for (int c = 0; c < channels; ++c)
    {
        const double* source = in[c];
        double* target = out[c];
        for (int k = 0; k < m; ++k)
            target[k] = source[k] * gain;
    }
}

void Vellumbra::MixerStage(double** in, int m)
{
    if (GetParam(kMixerEnabled)->Value() < 0.5)
        return;
    const int channels = channelCount.load();
    if (channels == 2)
        MixerChannel::ProcessPair(*mixerChannels[0], *mixerChannels[1], in[0], in[1], m);
    else
        for (int c = 0; c < channels; ++c)
            mixerChannels[static_cast<size_t>(c)]->Process(in[c], m);
    const auto bands = EqBandsInOrder();
    EqFilterBand::ProcessSeries(bands.data(), static_cast<int>(bands.size()), in, m);
}

std::array<EqFilterBand*, 5> Vellumbra::EqBandsInOrder() const
{
    return {HighShelfBand.get(), HighShelfUpperBand.get(), HighShelfTiltBand.get(), PeakBand.get(), LowShelfBand.get()};
}

void Vellumbra::TapeStage(double** in, int m)
{
    saturator->Process(in, m);
    simpleLimiter->Process(in, m);
    const int channels = channelCount.load();
    for (int c = 0; c < channels; ++c)
    {
        double* samples = in[c];
        for (int k = 0; k < m; ++k)
            samples[k] *= kTapeStageTrim;
    }
    tapeProcessor->Process(in, m);
}

bool Vellumbra::SupportsSampleRate(double sampleRate) const
{
    return sampleRate >= kLowestHostRate && sampleRate <= kHighestHostRate;
}

void Vellumbra::ResetDsp()
{
    // The host guarantees no block runs now: the oversampler's buffers are
    // prepared here for the block size just announced, so the audio thread
    // need not allocate them, and a request the audio thread has not taken
    // yet is applied here.
    FollowHostBlockSize();
    PrepareLimiterStates();
    // The factor follows the rate the host sets up with: "Auto" chooses by
    // it, and it decides whether the limiter can run at the factor chosen.
    ApplyOversamplingChoice(GetParam(kOversampling)->Value());
    if (!ApplyPostedOversampling())
        ResetDspSettings();
}

void Vellumbra::PrepareLimiterStates()
{
    const int hostRate = static_cast<int>(GetSampleRate());
    const int rates[] = {hostRate, 2 * hostRate, 4 * hostRate};
    simpleLimiter->PrepareStates(rates, MaxNOutputChannels());
}

void Vellumbra::ResetDspSettings()
{
    const int hostRate = static_cast<int>(GetSampleRate());
    sampleRateInt.store(hostRate);
    const int rate = hostRate * oversamplingFactor.load();

    simpleLimiter->SetSampleRate(rate);
    simpleLimiter->SetReleaseMs(kLimiterReleaseMs);
    simpleLimiter->SetInputGainDb(kLimiterInputGainDb);
    simpleLimiter->SetThresholdDb(kLimiterThresholdDb);

    saturator->SetSampleRate(rate);
    saturator->SetCurve(kCurveErf);
    saturator->SetEmphasis(true);
    saturator->SetDriveDb(kSaturatorDriveDb);

    tapeProcessor->SetSampleRate(rate);
    tapeProcessor->SetChannels(channelCount.load());

    for (auto& channel : mixerChannels)
        ConfigureDeskChannel(*channel, rate);

    for (EqFilterBand* band : EqBandsInOrder())
        band->SetSampleRate(rate);

    for (AutoGainVU& detector : detectors)
    {
        detector.SetChannels(1);
        detector.SetSampleRate(hostRate);
        detector.Reset();
        detector.SetGateDb(kDetectorGateDb);
        detector.SetLevelOffsetDb(kDetectorLevelOffsetDb);
    }

    if (GetHost() == kHostIdLogic)
        SetTailSize(kLogicTailSamples);
}

void Vellumbra::OnParamChange(int paramIdx, iplug::ParamChangeSource source, int /*sampleOffset*/)
{
    UpdateChainFromParam(paramIdx, source != iplug::kSourcePresetRecall);
}

void Vellumbra::ApplyParamChange(int paramIdx)
{
    UpdateChainFromParam(paramIdx, true);
}

void Vellumbra::UpdateChainFromParam(int paramIdx, bool compensate)
{
    if (paramIdx < 0 || paramIdx >= kNumParams)
        return;
    const double v = GetParam(paramIdx)->Value();
    // Deliberately every parameter, also the seven whose slots no idle tick
    // adopts and nothing reads: which parameters link is the tick's choice
    // alone (kLinkedParams), and the writer need not know it.
    LinkedParamValues[static_cast<size_t>(paramIdx)].exchange(v);

    switch (paramIdx)
    {
    case kMixerHiss:
        for (auto& channel : mixerChannels)
            channel->SetHissEnabled(v >= 0.5);
        break;
    case kTapeHiss:
        tapeProcessor->SetHissEnabled(v >= 0.5);
        break;
    case kInputGain:
    case kGainCompensation:
        if (compensate)
            ApplyGainCompensation();
        else
            inputGain.store(DbToGain(GetParam(kInputGain)->Value()));
        break;
    case kHighShelfGain:
        ApplyHighShelfGain(v);
        break;
    case kPeakGain:
        PeakBand->SetGainDb(v);
        break;
    case kPeakFrequency:
        PeakBand->SetFrequency(static_cast<int32_t>(v));
        break;
    case kLowShelfGain:
        ApplyLowShelfGain(v);
        break;
    case kTapeSpeed:
    case kTapeType:
        SelectTapeFromParams();
        break;
    case kOutputGain:
        outputGain.store(DbToGain(v));
        break;
    case kOversampling:
        ApplyOversamplingChoice(v);
        break;
    default: // the chain and the idle tick read the others when they run
        break;
    }
}

void Vellumbra::ApplyGainCompensation()
{
    const iplug::IParam& input = *GetParam(kInputGain);
    inputGain.store(DbToGain(input.Value()));
    if (GetParam(kGainCompensation)->Value() < 0.5)
        return;

    // "Output Gain" takes the mirror position: with both on -30..30 dB,
    // output = -input.
    SetParamNormalizedAndNotify(kOutputGain, 1.0 - input.GetNormalized());
    // Off the main thread the page hears of it at the next tick.
    SendParamValueToEditor(kOutputGain, GetParam(kOutputGain)->Value(), false);
}

void Vellumbra::ApplyHighShelfGain(double gainDb)
{
    const HighShelfSettings s = MapHighShelfGain(gainDb);
    HighShelfBand->SetFrequency(s.highShelfHz);
    if (s.upperHz)
        HighShelfUpperBand->SetFrequency(*s.upperHz);
    HighShelfBand->SetGainDb(s.highShelfDb);
    HighShelfUpperBand->SetGainDb(s.upperDb);
    HighShelfTiltBand->SetGainDb(s.tiltDb);
}

void Vellumbra::ApplyLowShelfGain(double gainDb)
{
    LowShelfBand->SetFrequency(LowShelfFrequencyHz(gainDb));
    LowShelfBand->SetGainDb(gainDb);
}

void Vellumbra::SelectTapeFromParams()
{
    tapeProcessor->SelectTape(static_cast<int>(GetParam(kTapeType)->Value()), GetParam(kTapeSpeed)->Value() != 0.0);
}

void Vellumbra::ApplyOversamplingChoice(double choice)
{
    const std::optional<OversamplingFactor> factor = ResolveOversampling(choice, GetSampleRate());
    if (!factor || chosenFactor.exchange(*factor) == *factor)
        return;
    SetLatencyAndNotifyHost(OversamplingLatency(*factor));

    // Posted in every case and taken here where this thread may reconfigure:
    // the factor applied is always the one chosen last, whichever threads
    // chose at once.
    oversamplingPosted.store(true);
    if (CanReconfigureDspNow())
        ApplyPostedOversampling();
}

bool Vellumbra::ApplyPostedOversampling()
{
    // A plain load first: the exchange, a locked instruction, only when a
    // change is there.
    if (!oversamplingPosted.load() || !oversamplingPosted.exchange(false))
        return false;
    ApplyOversamplingFactor(static_cast<OversamplingFactor>(chosenFactor.load()));
    return true;
}

void Vellumbra::ApplyOversamplingFactor(OversamplingFactor factor)
{
    oversampler.SetFactor(factor);
    oversamplingFactor.store(1 << factor);
    // Also clears the oversampler's filter states.
    oversampler.PrepareBuffers(blockSize.load());
    ResetDspSettings();
}
