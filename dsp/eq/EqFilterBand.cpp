#include "dsp/eq/EqFilterBand.h"

#include "dsp/eq/ApproxShelvingDesigns.h"
#include "dsp/eq/EqSeries.h"
#include "dsp/common/StageFrequency.h"
#include "platform/dspfilters/Butterworth.h"
#include "platform/dspfilters/DirectFormII.h"
#include "platform/dspfilters/RBJ.h"
#include "platform/dspfilters/SmoothedFilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kTransitionSamples = 1024;

// The order SetType gives each type's designs; 0 where it sets none (the
// Butterworth shelves keep the default order 2).
constexpr std::array<int, kNumEqFilterTypes> kOrderSetByType{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0};

// What flag held, leaving it clear. Every block checks every flag and
// settings change rarely: a plain load first keeps the locked exchange for
// when something is pending.
template <class T>
T TakePending(std::atomic<T>& flag)
{
    return flag.load() ? flag.exchange(T{}) : T{};
}

template <class DesignClass>
std::unique_ptr<Dsp::Filter> MakeDesign()
{
    auto design = std::make_unique<Dsp::SmoothedFilterDesign<DesignClass, 1, Dsp::DirectFormII>>(kTransitionSamples);
    design->setParams(design->getDefaultParams());
    return design;
}

std::unique_ptr<Dsp::Filter> MakeDesign(int code)
{
    namespace RBJ = Dsp::RBJ::Design;
    namespace Butterworth = Dsp::Butterworth::Design;
    switch (code)
    {
        case kEqRbjLowPass: return MakeDesign<RBJ::LowPass>();
        case kEqButterLowPass1: return MakeDesign<Butterworth::LowPass<1>>();
        case kEqButterLowPass2: return MakeDesign<Butterworth::LowPass<2>>();
        case kEqButterLowPass3: return MakeDesign<Butterworth::LowPass<3>>();
        case kEqButterLowPass4: return MakeDesign<Butterworth::LowPass<4>>();
        case kEqRbjHighPass: return MakeDesign<RBJ::HighPass>();
        case kEqButterHighPass1: return MakeDesign<Butterworth::HighPass<1>>();
        case kEqButterHighPass2: return MakeDesign<Butterworth::HighPass<2>>();
        case kEqButterHighPass3: return MakeDesign<Butterworth::HighPass<3>>();
        case kEqButterHighPass4: return MakeDesign<Butterworth::HighPass<4>>();
        case kEqRbjBandShelf: return MakeDesign<ApproxBandShelfDesign>();
        case kEqRbjLowShelf: return MakeDesign<ApproxLowShelfDesign>();
        case kEqButterLowShelf2: return MakeDesign<Butterworth::LowShelf<2>>();
        case kEqRbjHighShelf: return MakeDesign<ApproxHighShelfDesign>();
        case kEqButterHighShelf2: return MakeDesign<Butterworth::HighShelf<2>>();
        case kEqRbjBandPass: return MakeDesign<RBJ::BandPass2>();
        case kEqRbjBandStop: return MakeDesign<RBJ::BandStop>();
        case kEqButterLowPass8: return MakeDesign<Butterworth::LowPass<8>>();
        case kEqButterHighPass8: return MakeDesign<Butterworth::HighPass<8>>();
        default: return MakeDesign<RBJ::AllPass>();
    }
}

// Bandwidth in octaves that a Q-like value x gives: log2(g + sqrt(g - 1)).
// The root is taken of g - 1 rather than the textbook g^2 - 1, which makes
// every band narrower (Q 0.4: 2.56 octaves instead of 3.02); the desk's bands
// are tuned to it.
double OctavesFromQ(double x)
{
    const double g = 1.0 + 1.0 / (2.0 * x * x);
    return std::log(g + std::sqrt(g - 1.0)) / 0.6931471805599453;
}

// The frequency the designs are given for hz at rate: hz itself, except
// where the stages' design rule moves it (near and beyond half the rate).
double DesignHz(double hz, double rate)
{
    const double normalised = hz / std::max(rate, 1.0);
    return normalised <= kHighestExactStageFrequency ? hz : DesignFrequency(normalised) * rate;
}

} // namespace

EqFilterBand::EqFilterBand()
{
    for (int channel = 0; channel < kMaxChannels; ++channel)
        for (int code = 0; code < kNumEqFilterTypes; ++code)
            designs[code][channel] = MakeDesign(code);

    // Two deliberate draws from the process's generator, whose values nothing
    // uses: a band has always taken them here (its drift, for a mode this band
    // does not offer), and everything constructed after it draws from the same
    // unseeded sequence, so dropping them would change what every later draw
    // gives, the desk channels' detune of the next instance among them.
    std::rand();
    std::rand();
}

void EqFilterBand::SetType(std::int32_t code)
{
    if (code < 0 || code >= kNumEqFilterTypes)
        return;
    // Marked before the type is published, so the block that first runs
    // this type also applies its order.
    if (kOrderSetByType[code] != 0)
        orderPendingTypes.fetch_or(1u << code);
    typeCode.store(code);
}

void EqFilterBand::SetSampleRate(std::int32_t rate)
{
    sampleRate.store(rate);
    sampleRatePending.store(true);
}

void EqFilterBand::SetFrequency(std::int32_t hz)
{
    frequency.store(hz);
    frequencyPending.store(true);
}

void EqFilterBand::SetGainDb(double db)
{
    gainDb.store(db);
    gainPending.store(true);
}

void EqFilterBand::SetQ(double newQ)
{
    q.store(newQ);
    qPending.store(true);
}

void EqFilterBand::SetChannels(std::int32_t count)
{
    channelCount.store(count);
}

void EqFilterBand::ClearHistories()
{
    for (auto& channels : designs)
        for (auto& design : channels)
            design->reset();
}

void EqFilterBand::Process(double* const* io, std::int32_t n)
{
    ProcessPrepared(Prepare(), io, n);
}

void EqFilterBand::ProcessSeries(EqFilterBand* const* bands, int count, double* const* io, std::int32_t n)
{
    using Dsp::DirectFormII;
    for (int first = 0; first < count; first += DirectFormII::maxSeriesLinks)
    {
        const int length = std::min(count - first, DirectFormII::maxSeriesLinks);
        std::array<Prepared, DirectFormII::maxSeriesLinks> prepared;
        for (int k = 0; k < length; ++k)
            prepared[k] = bands[first + k]->Prepare();

        std::array<DirectFormII::Link, DirectFormII::maxSeriesLinks * kMaxChannels> links;
        for (int k = 0; k < length;)
        {
            const int channels = prepared[k].channels;
            int end = k;
            for (; end < length && prepared[end].channels == channels && prepared[end].links[0].section != nullptr; ++end)
                std::copy_n(prepared[end].links.begin(), channels, links.begin() + (end - k) * channels);
            if (end == k)
            {
                bands[first + k]->ProcessPrepared(prepared[k], io, n);
                ++k;
                continue;
            }
            ProcessEqSeries(links.data(), end - k, channels, io, n);
            k = end;
        }
    }
}

EqFilterBand::Prepared EqFilterBand::Prepare()
{
    Prepared prepared;
    prepared.code = typeCode.load();
    ApplyPendingUpdates();
    prepared.channels = std::clamp(channelCount.load(), 0, kMaxChannels);

    auto& selected = designs[prepared.code];
    for (int c = 0; c < prepared.channels; ++c)
    {
        prepared.links[c] = selected[c]->steadySection();
        if (prepared.links[c].section == nullptr)
            return {prepared.code, prepared.channels, {}};
    }
    return prepared;
}

void EqFilterBand::ProcessPrepared(const Prepared& prepared, double* const* io, std::int32_t n)
{
    auto& selected = designs[prepared.code];
    if (prepared.channels == 2)
        selected[0]->processPair(*selected[1], n, io);
    else if (prepared.channels == 1)
        selected[0]->process(n, io);
}

void EqFilterBand::ApplyPendingUpdates()
{
    if (TakePending(sampleRatePending))
        ApplySampleRate();
    if (const std::uint32_t typeMask = TakePending(orderPendingTypes); typeMask != 0)
        ApplyOrders(typeMask);

    if (TakePending(frequencyPending))
        UpdateFrequency();
    if (TakePending(qPending))
        UpdateQ();
    if (TakePending(gainPending))
        UpdateGain();
}

void EqFilterBand::ApplySampleRate()
{
    appliedDesignRate = sampleRate.load();
    SetOnAllDesigns(Dsp::idSampleRate, appliedDesignRate);
    // Only a limit that moves the designs' frequency touches it.
    if (DesignHz(requestedDesignHz, appliedDesignRate) != appliedDesignHz)
        ApplyDesignFrequency();
}

void EqFilterBand::ApplyOrders(std::uint32_t typeMask)
{
    for (int code = 0; code < kNumEqFilterTypes; ++code)
        if ((typeMask >> code) & 1u)
            for (auto& design : designs[code])
                design->setParamById(Dsp::idOrder, kOrderSetByType[code]);
}

void EqFilterBand::UpdateFrequency()
{
    requestedDesignHz = frequency.load();
    ApplyDesignFrequency();
}

void EqFilterBand::ApplyDesignFrequency()
{
    appliedDesignHz = DesignHz(requestedDesignHz, appliedDesignRate);
    SetOnAllDesigns(Dsp::idFrequency, appliedDesignHz);
}

// Offered to every design; only the shelving types have a gain, the others
// have none and stay as they are.
void EqFilterBand::UpdateGain()
{
    SetOnAllDesigns(Dsp::idGain, gainDb.load());
}

void EqFilterBand::UpdateQ()
{
    const double value = q.load();
    for (auto& byChannel : designs)
        for (auto& design : byChannel)
        {
            if (design->findParamId(Dsp::idQ) >= 0)
            {
                design->setParamById(Dsp::idQ, value);
            }
            else if (design->findParamId(Dsp::idBandwidth) >= 0)
            {
                const double x = design->getKind() == Dsp::kindBandPass ? 3.0 * value : value;
                design->setParamById(Dsp::idBandwidth, OctavesFromQ(x));
            }
            else
            {
                // A shelf's slope; the Butterworth designs have none and stay as they are.
                design->setParamById(Dsp::idSlope, value);
            }
        }
}

void EqFilterBand::SetOnAllDesigns(int paramId, double value)
{
    for (auto& byChannel : designs)
        for (auto& design : byChannel)
            design->setParamById(paramId, value);
}
