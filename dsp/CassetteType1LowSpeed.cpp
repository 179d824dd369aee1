#include "dsp/CassetteType1LowSpeed.h"

void CassetteType1LowSpeed::SetSampleRate(int rate)
{
    const double fs = rate;
    highPass30Hz.Setup(StageFrequency(30.0, fs), 0.7);
    peak61Hz.Setup(StageFrequency(61.0, fs), 3.2, 1.5);
    peak250Hz.Setup(StageFrequency(250.0, fs), 2.0, 0.2);
    DesignButterworth(lowPass5000Hz, 1, StageFrequency(5000.0, fs));
    DesignButterworth(lowPass12000Hz, 4, StageFrequency(12000.0, fs));
    hissLevel = 0.00158489; // -56 dB
}

void CassetteType1LowSpeed::Process(double* samples, int n)
{
    const auto frames = static_cast<size_t>(n);
    highPass30Hz.Process(frames, samples, 0);
    peak61Hz.Process(frames, samples, 0);
    peak250Hz.Process(frames, samples, 0);
    lowPass5000Hz.Process(frames, samples, 0);
    lowPass12000Hz.Process(frames, samples, 0);
}
