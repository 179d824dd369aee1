#pragma once

#include "platform/dspfilters/Filter.h"

#include <array>

namespace Dsp {

// A design whose parameter changes glide: after every setting but the first,
// the parameters in effect move linearly to the new ones over the next
// transitionSamples samples processed, and the sections are redesigned for
// every one of those samples. A setting during a glide starts a new glide from
// the point reached. The first setting takes effect at once.
//
// DesignClass provides: static constexpr Kind kind; static constexpr
// std::array<ParamID, N> paramIds (its parameters in position order);
// static constexpr int maxStages; setParams(const Params&), which fills its
// stages[0 .. numStages) (it derives from Cascade). StateType keeps one
// section's history and processes one sample through it.
template <class DesignClass, int Channels, class StateType>
class SmoothedFilterDesign final : public Filter
{
public:
    explicit SmoothedFilterDesign(int transitionSamples) : transitionSamples(transitionSamples) {}

    Kind getKind() const override { return DesignClass::kind; }
    int getNumParams() const override { return static_cast<int>(DesignClass::paramIds.size()); }
    ParamID getParamId(int index) const override { return DesignClass::paramIds[index]; }

    void process(int numSamples, double* const* arrayOfChannels) override
    {
        int i = 0;
        for (; i < numSamples && remainingSamples > 0; ++i)
        {
            advanceGlide();
            for (int c = 0; c < Channels; ++c)
                arrayOfChannels[c][i] = processSample(arrayOfChannels[c][i], states[c]);
        }
        for (int c = 0; c < Channels; ++c)
        {
            double* samples = arrayOfChannels[c];
            for (int j = i; j < numSamples; ++j)
                samples[j] = processSample(samples[j], states[c]);
        }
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
        glideFrom = pointReached;
        remainingSamples = transitionSamples;
    }

private:
    using ChannelState = std::array<StateType, DesignClass::maxStages>;

    void advanceGlide()
    {
        --remainingSamples;
        const Params& target = getParams();
        if (remainingSamples == 0)
        {
            pointReached = target;
        }
        else
        {
            const double t = static_cast<double>(transitionSamples - remainingSamples) / transitionSamples;
            for (int p = 0; p < getNumParams(); ++p)
                pointReached[p] = glideFrom[p] + (target[p] - glideFrom[p]) * t;
        }
        design.setParams(pointReached);
    }

    double processSample(double x, ChannelState& state) const
    {
        for (int s = 0; s < design.numStages; ++s)
            x = state[s].process(x, design.stages[s]);
        return x;
    }

    const int transitionSamples;
    DesignClass design;
    std::array<ChannelState, Channels> states{};
    bool everSet = false;
    int remainingSamples = 0;
    Params glideFrom;
    Params pointReached;
};

} // namespace Dsp
