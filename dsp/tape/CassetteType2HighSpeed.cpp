#include "dsp/tape/CassetteType2HighSpeed.h"

// The public constructor gives chrome its hiss level; the protected one lets a subclass pass
// another level.
CassetteType2HighSpeed::CassetteType2HighSpeed()
    : CassetteType2HighSpeed(0.00562341 /* -45 dB */)
{
}

CassetteType2HighSpeed::CassetteType2HighSpeed(double modelHissLevel)
    : modelHissLevel(modelHissLevel)
{
    // Only three peak stages: unlike the other model classes, this one has no high pass or low
    // pass.
    stageChain = DspOld::CascadeChain(&peak33Hz, &peak125Hz, &peak12000Hz);
}

void CassetteType2HighSpeed::SetSampleRate(int rate)
{
    const double fs = rate;
    peak33Hz.Setup(StageFrequency(33.0, fs), 2.0, 0.7);
    peak125Hz.Setup(StageFrequency(125.0, fs), 1.2, 1.5);
    peak12000Hz.Setup(StageFrequency(12000.0, fs), 1.0, 0.7);
    hissLevel = modelHissLevel;
}
