#pragma once

#include "dsp/tape/CassetteFreqResponse.h"
#include "dsp/dspold/DspOldBiquadHighPass.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterLowPass.h"

// Normal (Type I) tape at low speed: head bump, low-mid lift and the steepest
// treble loss of the six models.
class CassetteType1LowSpeed : public CassetteFreqResponse
{
public:
    CassetteType1LowSpeed();

    void SetSampleRate(int rate) override;

private:
    DspOld::BiquadHighPass<1> highPass30Hz;
    DspOld::BiquadPeak<1> peak61Hz;
    DspOld::BiquadPeak<1> peak250Hz;
    DspOld::ButterLowPass<1, 1> lowPass5000Hz;
    DspOld::ButterLowPass<4, 1> lowPass12000Hz;
};
