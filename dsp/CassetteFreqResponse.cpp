#include "dsp/CassetteFreqResponse.h"

#include "dsp/DspOldPoleFilter.h"
#include "dsp/DspOldSpec.h"

#include <algorithm>

namespace
{
// Just below half the rate: close enough that only stages at or above it move,
// far enough that the Butterworth poles keep a safe distance from z = -1.
constexpr double kHighestStageFrequency = 0.499;
} // namespace

double CassetteFreqResponse::StageFrequency(double hz, double rate)
{
    return std::min(hz / std::max(rate, 1.0), kHighestStageFrequency);
}

void CassetteFreqResponse::DesignButterworth(DspOld::PoleFilter& filter, int order, double normalisedCutoff)
{
    DspOld::Spec spec;
    spec.order = order;
    spec.sampleRate = 1.0;
    spec.cutoffFreq = normalisedCutoff;
    filter.Setup(spec);
}
