#pragma once

#include "dsp/tape/CassetteFreqResponse.h"
#include "dsp/dspold/DspOldBiquadPeak.h"

// Chrome (Type II) tape at high speed: three gentle lifts and no band limit.
// Metal tape at high speed filters identically and differs only in its hiss
// (CassetteType4HighSpeed).
class CassetteType2HighSpeed : public CassetteFreqResponse
{
public:
    CassetteType2HighSpeed();

    void SetSampleRate(int rate) override;

protected:
    explicit CassetteType2HighSpeed(double modelHissLevel);

private:
    double modelHissLevel;
    DspOld::BiquadPeak<1> peak33Hz;
    DspOld::BiquadPeak<1> peak125Hz;
    DspOld::BiquadPeak<1> peak12000Hz;
};
