#pragma once

#include "dsp/CassetteFreqResponse.h"
#include "dsp/DspOldBiquadHighPass.h"
#include "dsp/DspOldBiquadPeak.h"
#include "dsp/DspOldButterLowPass.h"

// Normal (Type I) tape at low speed: head bump, low-mid lift and the steepest
// treble loss of the six models.
class CassetteType1LowSpeed : public CassetteFreqResponse
{
public:
    void SetSampleRate(int rate) override;
    void Process(double* samples, int n) override;

private:
    DspOld::BiquadHighPass<1> highPass30Hz;
    DspOld::BiquadPeak<1> peak61Hz;
    DspOld::BiquadPeak<1> peak250Hz;
    DspOld::ButterLowPass<1, 1> lowPass5000Hz;
    DspOld::ButterLowPass<4, 1> lowPass12000Hz;
};
