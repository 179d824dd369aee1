#pragma once

#include "dsp/tape/CassetteFreqResponse.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "dsp/dspold/DspOldButterHighPass.h"
#include "dsp/dspold/DspOldButterLowPass.h"

// Chrome (Type II) tape at low speed: head bump, a presence lift near 8 kHz and
// a second-order band limit. Metal tape at low speed shares the structure with
// its own presence lift, band limit and hiss (CassetteType4LowSpeed).
class CassetteType2LowSpeed : public CassetteFreqResponse
{
public:
    CassetteType2LowSpeed();

    void SetSampleRate(int rate) override;

protected:
    // What sets one low-speed formulation of this structure apart.
    struct Voicing
    {
        double presenceGainDb;
        double presenceQ;
        double lowPassHz;
        double hissLevel;
    };

    explicit CassetteType2LowSpeed(const Voicing& voicing);

private:
    Voicing voicing;
    DspOld::ButterHighPass<1, 1> highPass40Hz;
    DspOld::BiquadPeak<1> peak61Hz;
    DspOld::BiquadPeak<1> presencePeak8000Hz;
    DspOld::ButterLowPass<2, 1> lowPass;
};
