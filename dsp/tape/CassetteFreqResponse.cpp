/*
 * Forwards block processing to each model's stage chain and designs Butterworth stages at a cutoff
 * given as a fraction of the rate.
 */
#include "dsp/tape/CassetteFreqResponse.h"

#include "dsp/dspold/DspOldPoleFilter.h"
#include "dsp/dspold/DspOldSpec.h"

void CassetteFreqResponse::Process(double* samples, int n)
{
    // A zero or negative n does nothing, so it never reaches the size_t conversion.
    if (n > 0)
        stageChain.Process(samples, static_cast<size_t>(n));
}

void CassetteFreqResponse::ProcessPair(CassetteFreqResponse& left, CassetteFreqResponse& right, double* leftSamples,
                                       double* rightSamples, int n)
{
    if (n > 0)
        DspOld::CascadeChain::ProcessPair(left.stageChain, right.stageChain, leftSamples, rightSamples,
                                          static_cast<size_t>(n));
}

void CassetteFreqResponse::DesignButterworth(DspOld::PoleFilter& filter, int order, double normalisedCutoff)
{
    DspOld::Spec spec;
    spec.order = order;
    // With a rate of 1 the cutoff reads as a fraction of the rate: 0.1 is a tenth of it.
    spec.sampleRate = 1.0;
    spec.cutoffFreq = normalisedCutoff;
    filter.Setup(spec);
}
