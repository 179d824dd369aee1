#pragma once

#include "dsp/dspold/DspOldCascadeChain.h"
#include "dsp/common/StageFrequency.h"

namespace DspOld
{
class PoleFilter;
}

// A tape response model: the fixed cascade of filter stages of one tape
// formulation at one speed, and the peak level of its hiss. Models are designed
// for a rate before they process; a redesign keeps the filter histories, so
// audio runs on seamlessly across a rate change.
class CassetteFreqResponse
{
public:
    CassetteFreqResponse() = default;
    CassetteFreqResponse(const CassetteFreqResponse&) = delete;
    CassetteFreqResponse& operator=(const CassetteFreqResponse&) = delete;

    // Designs every stage for rate and sets the model's hiss level.
    virtual void SetSampleRate(int rate) = 0;
    // Filters one channel block in place through the stages in order.
    virtual void Process(double* samples, int n);
    // Filters a left block through `left` and a right block through `right`
    // in one pass, with the same result as left.Process and right.Process.
    // Both are models of the same class.
    static void ProcessPair(CassetteFreqResponse& left, CassetteFreqResponse& right, double* leftSamples,
                            double* rightSamples, int n);
    // Restarts every stage from silence; the design stays.
    void ClearHistories() const { stageChain.ClearHistories(); }
    // Linear peak amplitude of the model's hiss; 0 until the first design.
    double GetHissLevel() const { return hissLevel; }

protected:
    ~CassetteFreqResponse() = default;

    // Designs a Butterworth cascade of the given order at a normalised cutoff.
    static void DesignButterworth(DspOld::PoleFilter& filter, int order, double normalisedCutoff);

    double hissLevel = 0.0;
    // The model's stages in processing order; each model fills it in its
    // constructor.
    DspOld::CascadeChain stageChain;
};
