#pragma once

#include "dsp/desk/EmphasisBank.h"
#include "dsp/desk/FirstOrderFilter.h"
#include "dsp/common/HissNoiseGenerator.h"
#include "dsp/desk/MixerChannelMode.h"

#include <array>
#include <atomic>

// One channel of the mixing desk in front of the tape. Inside a drive pair
// (divide on entry, multiply on exit) the block passes a DC blocker, the mode's
// trim and curve, optional desk hiss, a second high-pass and a band limit. The
// three first-order cutoffs carry a detune drawn once from rand(), so left and
// right channels differ slightly. Redesigns keep every history and the hiss
// sequence.
class MixerChannel
{
public:
    // Draws the detune: one value of rand().
    MixerChannel();
    MixerChannel(const MixerChannel&) = delete;
    MixerChannel& operator=(const MixerChannel&) = delete;

    // A MixerChannelMode.
    void SetMode(int mode);
    // Designs the emphasis bank, the band limits and the drive gain for rate.
    void SetSampleRate(int rate);
    void UpdateBandLimits();
    // Non-zero amounts lower the drive and narrow the band limits.
    void SetAmount(double amount);
    void SetDriveDb(double dB);
    void SetTrimDb(double dB);
    // Linear peak amplitude of the desk hiss.
    void SetHissLevel(double level);
    // Safe while a block is processed; takes effect at the next block.
    void SetHissEnabled(bool on);
    // Bypasses the curves and the output clip; the mode's gain stays.
    void SetNonlinearBypass(bool on);
    // Restarts every filter from silence; designs, settings and the hiss
    // sequence stay.
    void ClearHistories();
    void Process(double* samples, int n);
    // Both channels of a stereo desk at once, each lane of a two-lane vector
    // holding one channel's recursion and coefficients; the results match
    // left.Process(l, n) followed by right.Process(r, n) bit for bit. Falls
    // back to exactly that when the channels run different modes or the
    // buffers are the same.
    static void ProcessPair(MixerChannel& left, MixerChannel& right, double* l, double* r, int n);

private:
    void UpdateDriveGain();
    // One channel, or two of the same mode side by side.
    template <int Lanes>
    static void ProcessLanes(const std::array<MixerChannel*, Lanes>& channels,
                             const std::array<double*, Lanes>& samples, int n);
    template <int Lanes, bool Front, bool Back, class Section>
    static void RunSteps(const std::array<MixerChannel*, Lanes>& channels, const std::array<double*, Lanes>& samples,
                         int n, Section section);

    int mode = kMixerModeSoftClip;
    int rate = 44100;
    std::atomic<bool> hissEnabled{true};
    bool nonlinearBypass = false;
    double amount = 0.0;
    double driveGain = 1.0;
    double driveDb = 18.0;
    double detune;
    double trim = 1.0;
    double hissLevel = 5.011872336273938e-06; // -106 dB
    EmphasisBank emphasisBank;
    FirstOrderFilter preHighPass;
    FirstOrderFilter postHighPass;
    FirstOrderFilter lowPass;
    HissNoiseGenerator hiss;
};
