#pragma once

#include "dsp/meters/AutoGainBase.h"
#include "dsp/dynamics/EnvelopeFollower.h"

// VU-style detector: the rectified signal, raised by 3.9 dB, passes two
// cascaded followers of equal rise and fall time (300 ms to within -60 dB).
// A block's level is the largest output of the second follower within the
// block, in dB, plus the level offset; silence reads minus infinity.
class AutoGainVU : public AutoGainBase
{
public:
    double Measure(double** channelArrays, int n) override;
    void SetLevelOffsetDb(double dB);
    // Processes two one-channel detectors at once, their follower chains side
    // by side in one SSE2 register; levels, follower states and gains match
    // left.Process(&l, n) followed by right.Process(&r, n) bit for bit. Falls
    // back to exactly that unless both detectors have one channel and the
    // buffers differ.
    static void ProcessPair(AutoGainVU& left, AutoGainVU& right, double* l, double* r, int n);

protected:
    void SetDetectorSampleRate(int rate) override;
    void ResetDetector() override;

private:
    double LevelDb(double largest) const;

    EnvelopeFollower stage1;
    EnvelopeFollower stage2;
    double levelOffsetDb = 18.0;
};
