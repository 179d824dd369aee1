#pragma once

#include "dsp/tape/CassetteFreqResponse.h"
#include "dsp/dspold/DspOldBiquadHighPass.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterLowPass.h"

// Normal (Type I) tape at high speed: a lower, gentler head bump and a single
// first-order treble loss.
class CassetteType1HighSpeed : public CassetteFreqResponse
{
public:
    CassetteType1HighSpeed();

    void SetSampleRate(int rate) override;

private:
    DspOld::BiquadHighPass<1> highPass20Hz;
    DspOld::BiquadPeak<1> peak33Hz;
    DspOld::BiquadPeak<1> peak125Hz;
    DspOld::ButterLowPass<1, 1> lowPass5100Hz;
};
