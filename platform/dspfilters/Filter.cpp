/*
 * Gives every design its stored parameter list, default filling, lookup by identifier, and a pair
 * fallback that runs each design separately.
 */
#include "platform/dspfilters/Filter.h"

namespace Dsp {

Params Filter::getDefaultParams() const
{
    Params defaults;
    for (int i = 0; i < getNumParams(); ++i)
        defaults[i] = defaultParamValue(getParamId(i));
    return defaults;
}

int Filter::findParamId(int paramId) const
{
    for (int i = 0; i < getNumParams(); ++i)
        if (getParamId(i) == paramId)
            return i;
    return -1;
}

void Filter::setParams(const Params& newParams)
{
    // Stored first, so a design reading getParams inside doSetParams sees the new values.
    params = newParams;
    doSetParams(newParams);
}

void Filter::setParamById(int paramId, double value)
{
    const int index = findParamId(paramId);
    if (index < 0)
        return;
    // Changes one entry of a full copy, so the design recomputes from all current values.
    Params changed = params;
    changed[index] = value;
    setParams(changed);
}

void Filter::processPair(Filter& partner, int numSamples, double* const* arrayOfChannels)
{
    process(numSamples, arrayOfChannels);
    partner.process(numSamples, arrayOfChannels + 1);
}

DirectFormII::Link Filter::steadySection()
{
    return {};
}

} // namespace Dsp
