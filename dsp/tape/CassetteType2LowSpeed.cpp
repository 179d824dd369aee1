#include "dsp/tape/CassetteType2LowSpeed.h"

// Chrome's voicing: a 4 dB presence lift at Q 0.7, a 10 kHz band limit and -56 dB hiss.
CassetteType2LowSpeed::CassetteType2LowSpeed()
    : CassetteType2LowSpeed(Voicing{4.0, 0.7, 10000.0, 0.00158489 /* -56 dB */})
{
}

CassetteType2LowSpeed::CassetteType2LowSpeed(const Voicing& voicing)
    : voicing(voicing)
{
    stageChain = DspOld::CascadeChain(&highPass40Hz, &peak61Hz, &presencePeak8000Hz, &lowPass);
}

void CassetteType2LowSpeed::SetSampleRate(int rate)
{
    const double fs = rate;
    // A first-order Butterworth at 40 Hz here, and a second-order one at the voicing's cutoff
    // below.
    DesignButterworth(highPass40Hz, 1, StageFrequency(40.0, fs));
    peak61Hz.Setup(StageFrequency(61.0, fs), 3.2, 1.5);
    presencePeak8000Hz.Setup(StageFrequency(8000.0, fs), voicing.presenceGainDb, voicing.presenceQ);
    DesignButterworth(lowPass, 2, StageFrequency(voicing.lowPassHz, fs));
    hissLevel = voicing.hissLevel;
}
