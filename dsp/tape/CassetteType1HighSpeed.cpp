#include "dsp/tape/CassetteType1HighSpeed.h"

CassetteType1HighSpeed::CassetteType1HighSpeed()
{
    // The chain points at this object's own stages, in the order they filter: high pass, two
    // peaks, then the low pass.
    stageChain = DspOld::CascadeChain(&highPass20Hz, &peak33Hz, &peak125Hz, &lowPass5100Hz);
}

void CassetteType1HighSpeed::SetSampleRate(int rate)
{
    const double fs = rate;
    highPass20Hz.Setup(StageFrequency(20.0, fs), 0.7);
    // Peak stages take a centre, a gain in dB and a Q: here a 2 dB lift at Q 0.7.
    peak33Hz.Setup(StageFrequency(33.0, fs), 2.0, 0.7);
    peak125Hz.Setup(StageFrequency(125.0, fs), 1.2, 1.5);
    DesignButterworth(lowPass5100Hz, 1, StageFrequency(5100.0, fs));
    hissLevel = 0.00158489; // -56 dB
}
