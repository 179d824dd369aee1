#pragma once

#include "dsp/CassetteFreqResponse.h"
#include "dsp/DspOldBiquadHighPass.h"
#include "dsp/DspOldBiquadPeak.h"
#include "dsp/DspOldButterLowPass.h"

// Normal (Type I) tape at high speed: a lower, gentler head bump and a single
// first-order treble loss.
class CassetteType1HighSpeed : public CassetteFreqResponse
{
public:
    void SetSampleRate(int rate) override;
    void Process(double* samples, int n) override;

private:
    DspOld::BiquadHighPass<1> highPass20Hz;
    DspOld::BiquadPeak<1> peak33Hz;
    DspOld::BiquadPeak<1> peak125Hz;
    DspOld::ButterLowPass<1, 1> lowPass5100Hz;
};
