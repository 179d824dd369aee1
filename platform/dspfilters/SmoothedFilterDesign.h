#pragma once

#include "platform/dspfilters/Filter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Dsp {

// A design whose parameter changes glide: after every setting but the first,
// the parameters in effect move linearly to the new ones over the next
// transitionSamples samples processed, and the sections are redesigned for
// every one of those samples. A setting during a glide starts a new glide from
// the point reached. The first setting takes effect at once. Outside a glide,
// a setting to the parameters in effect starts none: the glide would give the
// same sections at every sample, so the steady section stays available.
//
// DesignClass provides: static constexpr Kind kind; static constexpr
// std::array<ParamID, N> paramIds (its parameters in position order);
// static constexpr int maxStages; setParams(const Params&), which fills its
// stages[0 .. numStages) (it derives from Cascade) from the parameters
// alone. A design with one section may also provide designRun(const Params*
// params, int count, Biquad* sections), which designs a run of samples at
// once: sections[i] as setParams(params[i]) designs it, and stages[0] as
// setParams(params[count - 1]) leaves it. StateType keeps one section's
// history and processes one sample (process), one block (processBlock), two
// sections' blocks side by side (processBlocks) or a block with a section per
// sample (processBlockVarying, processBlocksVarying) through it.
template <class DesignClass, int Channels, class StateType>
class SmoothedFilterDesign final : public Filter
{
public:
    explicit SmoothedFilterDesign(int transitionSamples)
        : transitionSamples(transitionSamples),
          reciprocal(1.0 / transitionSamples),
          reciprocalIsExact(std::has_single_bit(static_cast<unsigned>(transitionSamples)))
    {
    }

    Kind getKind() const override { return DesignClass::kind; }
    int getNumParams() const override { return static_cast<int>(DesignClass::paramIds.size()); }
    ParamID getParamId(int index) const override { return DesignClass::paramIds[index]; }

    void process(int numSamples, double* const* arrayOfChannels) override
    {
        const int glided = glide(numSamples, arrayOfChannels);
        for (int c = 0; c < Channels; ++c)
            processStages(states[c], 0, arrayOfChannels[c] + glided, numSamples - glided);
    }

    void reset() override { states = {}; }

    void processPair(Filter& partner, int numSamples, double* const* arrayOfChannels) override
    {
        if constexpr (Channels == 1)
        {
            auto* same = dynamic_cast<SmoothedFilterDesign*>(&partner);
            if (same != nullptr && same != this)
                return processSideBySide(*this, *same, numSamples, arrayOfChannels[0], arrayOfChannels[1]);
        }
        Filter::processPair(partner, numSamples, arrayOfChannels);
    }

    DirectFormII::Link steadySection() override
    {
        if constexpr (Channels == 1 && std::is_same_v<StateType, DirectFormII>)
        {
            if (remainingSamples == 0 && design.numStages == 1)
                return {&design.stages[0], &states[0][0]};
        }
        return {};
    }

protected:
    void doSetParams(const Params& newParams) override
    {
        if (!everSet)
        {
            everSet = true;
            pointReached = newParams;
            design.setParams(newParams);
            return;
        }
        // With no glide under way, a glide to the point reached would land on
        // it again at every sample: the design in place is already the one.
        if (remainingSamples == 0 && landsOnItself(newParams))
            return;
        glideFrom = pointReached;
        remainingSamples = transitionSamples;
    }

private:
    using ChannelState = std::array<StateType, DesignClass::maxStages>;

    static constexpr bool kDesignsRuns = requires(DesignClass& d, const Params* p, Biquad* s) { d.designRun(p, 1, s); };
    // How many samples of a glide are designed at once: enough to fill the
    // vectors, few enough that filtering one run overlaps designing the next.
    static constexpr int kGlideRun = 16;

    // Two one-channel designs side by side. While both glide through the same
    // parameters they share one redesign per sample; once neither glides, both
    // channels run through the sections together.
    static void processSideBySide(SmoothedFilterDesign& first, SmoothedFilterDesign& second, int numSamples, double* firstSamples, double* secondSamples)
    {
        int firstGlided = 0;
        int secondGlided = 0;
        if (first.remainingSamples > 0 && first.glidesAlike(second))
        {
            firstGlided = secondGlided = first.glideAlong(second, numSamples, firstSamples, secondSamples);
        }
        else
        {
            firstGlided = first.glide(numSamples, &firstSamples);
            secondGlided = second.glide(numSamples, &secondSamples);
        }
        const int together = std::max(firstGlided, secondGlided);
        first.processStages(first.states[0], 0, firstSamples + firstGlided, together - firstGlided);
        second.processStages(second.states[0], 0, secondSamples + secondGlided, together - secondGlided);

        const int sharedStages = std::min(first.design.numStages, second.design.numStages);
        const int rest = numSamples - together;
        for (int s = 0; s < sharedStages; ++s)
            StateType::processBlocks(first.states[0][s], first.design.stages[s], firstSamples + together,
                                     second.states[0][s], second.design.stages[s], secondSamples + together, rest);
        first.processStages(first.states[0], sharedStages, firstSamples + together, rest);
        second.processStages(second.states[0], sharedStages, secondSamples + together, rest);
    }

    // The gliding part of a block: the first of numSamples that still glide,
    // redesigned sample by sample. Returns how many that was.
    int glide(int numSamples, double* const* arrayOfChannels)
    {
        if constexpr (kDesignsRuns)
        {
            return glideInRuns(numSamples, [&](int start, int length, const Biquad* sections) {
                for (int c = 0; c < Channels; ++c)
                    states[c][0].processBlockVarying(arrayOfChannels[c] + start, length, sections);
            });
        }
        else
        {
            return glideSampleBySample(numSamples, [&](int i) {
                for (int c = 0; c < Channels; ++c)
                    arrayOfChannels[c][i] = processSample(arrayOfChannels[c][i], design, states[c]);
            });
        }
    }

    // The glide of any other design: redesigned before each sample, which
    // filterSample(i) then filters through it.
    template <class FilterSample>
    int glideSampleBySample(int numSamples, FilterSample filterSample)
    {
        const int count = std::min(numSamples, remainingSamples);
        for (int i = 0; i < count; ++i)
        {
            advanceGlide();
            filterSample(i);
        }
        return count;
    }

    // The glide of a design that designs runs: the parameters of a run of
    // samples first, then their sections at once, then filterRun(start,
    // length, sections) filters the run's samples through them. Designing a
    // run at once lets the design share vector registers across samples and
    // keeps its arithmetic apart from the filter's recursion.
    template <class FilterRun>
    int glideInRuns(int numSamples, FilterRun filterRun)
    {
        static_assert(DesignClass::maxStages == 1, "a design that designs runs has one section");
        const int count = std::min(numSamples, remainingSamples);
        std::array<Params, kGlideRun> params;
        std::array<Biquad, kGlideRun> sections;
        for (int start = 0; start < count; start += kGlideRun)
        {
            const int length = std::min(kGlideRun, count - start);
            for (int i = 0; i < length; ++i)
            {
                advanceParams();
                params[i] = pointReached;
            }
            design.designRun(params.data(), length, sections.data());
            filterRun(start, length, sections.data());
        }
        return count;
    }

    // Whether other's glide passes through the same parameters, sample for
    // sample: then it redesigns exactly as this one does (a design depends on
    // its parameters alone).
    bool glidesAlike(const SmoothedFilterDesign& other) const
    {
        return remainingSamples == other.remainingSamples && transitionSamples == other.transitionSamples &&
               sameBits(glideFrom, other.glideFrom) && sameBits(pointReached, other.pointReached) &&
               sameBits(getParams(), other.getParams());
    }

    // Glides this design and other, which glides alike, with one redesign per sample.
    int glideAlong(SmoothedFilterDesign& other, int numSamples, double* samples, double* otherSamples)
    {
        int count = 0;
        if constexpr (kDesignsRuns)
        {
            count = glideInRuns(numSamples, [&](int start, int length, const Biquad* sections) {
                StateType::processBlocksVarying(states[0][0], samples + start, other.states[0][0], otherSamples + start,
                                                length, sections);
            });
        }
        else
        {
            count = glideSampleBySample(numSamples, [&](int i) {
                samples[i] = processSample(samples[i], design, states[0]);
                otherSamples[i] = processSample(otherSamples[i], design, other.states[0]);
            });
        }
        other.remainingSamples = remainingSamples;
        other.pointReached = pointReached;
        other.design = design;
        return count;
    }

    void advanceGlide()
    {
        advanceParams();
        design.setParams(pointReached);
    }

    // The parameters of the next sample of the glide, into pointReached.
    void advanceParams()
    {
        --remainingSamples;
        const Params& target = getParams();
        if (remainingSamples == 0)
        {
            pointReached = target;
        }
        else
        {
            const double t = glideFraction(transitionSamples - remainingSamples);
            for (std::size_t p = 0; p < DesignClass::paramIds.size(); ++p)
                pointReached[p] = glideFrom[p] + (target[p] - glideFrom[p]) * t;
        }
    }

    // done / transitionSamples. Dividing by a power of two is exact, so
    // multiplying by its reciprocal gives the same value without a division.
    double glideFraction(int done) const
    {
        return reciprocalIsExact ? done * reciprocal : static_cast<double>(done) / transitionSamples;
    }

    static double processSample(double x, const DesignClass& sections, ChannelState& state)
    {
        for (int s = 0; s < sections.numStages; ++s)
            x = state[s].process(x, sections.stages[s]);
        return x;
    }

    // A block with unchanging coefficients through the sections from
    // firstStage on, one section after the other over the whole block: each
    // section's recursion sees the same inputs in the same order as sample by sample.
    void processStages(ChannelState& state, int firstStage, double* samples, int numSamples)
    {
        for (int s = firstStage; s < design.numStages; ++s)
            state[s].processBlock(samples, numSamples, design.stages[s]);
    }

    // Whether target is pointReached and every step from it to itself, v + (v
    // - v) * t, gives v back bit for bit: so for finite values but -0.
    bool landsOnItself(const Params& target) const
    {
        for (std::size_t p = 0; p < DesignClass::paramIds.size(); ++p)
        {
            const double v = pointReached[p];
            if (std::bit_cast<std::uint64_t>(target[p]) != std::bit_cast<std::uint64_t>(v) || !std::isfinite(v) ||
                (v == 0.0 && std::signbit(v)))
                return false;
        }
        return true;
    }

    static bool sameBits(const Params& a, const Params& b)
    {
        return std::memcmp(&a, &b, sizeof(Params)) == 0;
    }

    const int transitionSamples;
    const double reciprocal;
    const bool reciprocalIsExact;
    DesignClass design;
    std::array<ChannelState, Channels> states{};
    bool everSet = false;
    int remainingSamples = 0;
    Params glideFrom;
    Params pointReached;
};

} // namespace Dsp
