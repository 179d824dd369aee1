#include "dsp/tape/CassetteType1LowSpeed.h"

CassetteType1LowSpeed::CassetteType1LowSpeed()
{
    // Five stages in processing order; the first-order 5 kHz and fourth-order 12 kHz low passes
    // run in series.
    stageChain = DspOld::CascadeChain(&highPass30Hz, &peak61Hz, &peak250Hz, &lowPass5000Hz, &lowPass12000Hz);
}

void CassetteType1LowSpeed::SetSampleRate(int rate)
{
    const double fs = rate;
    highPass30Hz.Setup(StageFrequency(30.0, fs), 0.7);
    // A 3.2 dB lift at 61 Hz with Q 1.5, then below it a broad 2 dB lift at Q 0.2.
    peak61Hz.Setup(StageFrequency(61.0, fs), 3.2, 1.5);
    peak250Hz.Setup(StageFrequency(250.0, fs), 2.0, 0.2);
    DesignButterworth(lowPass5000Hz, 1, StageFrequency(5000.0, fs));
    DesignButterworth(lowPass12000Hz, 4, StageFrequency(12000.0, fs));
    hissLevel = 0.00158489; // -56 dB
}
