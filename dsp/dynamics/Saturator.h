#pragma once

#include "dsp/dspold/DspOldBiquadHighShelf.h"

// The static transfer curves of the saturator; any other value passes the
// sample through unchanged.
enum SaturatorCurve : int {
    kCurveHardClip = 0, // clamp to [-1, 1]
    kCurveTanh = 1,
    kCurveSine = 2,     // folds back above pi/2
    kCurveAlgebraic = 3, // x / sqrt(x^2 + 1)
    kCurveErf = 4,
};

constexpr int kMaxSaturatorChannels = 10;

// First block of the tape stage: drive gain, a +3 dB high shelf (half of it
// at 4500 Hz) before the curve and the reciprocal shelf after it, so only the
// curve's distortion stays. Channels are processed block after block, each
// with its own pair of shelves; the shelves keep their histories across
// redesigns and channel-count changes.
class Saturator {
public:
    // Designs all shelf pairs for the processing rate in hertz.
    void SetSampleRate(int rate);
    // Returns the new linear drive gain.
    double SetDriveDb(double dB);
    // Limited to 0 .. kMaxSaturatorChannels, the shelf pairs there are.
    void SetChannels(int n);
    void SetCurve(int newCurve);
    void SetEmphasis(bool on);

    // Restarts every shelf from silence; the designs stay.
    void ClearHistories();

    // Processes the set channel count's blocks of n samples in place.
    void Process(double** channels, int n);

    double GetDriveGain() const { return driveGain; }
    int GetNumChannels() const { return numChannels; }
    int GetCurve() const { return curve; }
    bool GetEmphasis() const { return emphasisOn; }
    // Smallest |output / driven input| and largest |driven input| of the last
    // block. Deliberately measured on every block although the plug-in reads
    // neither: they are the saturator's own account of what its curve did to
    // the block, and the tests check the curve through them.
    double GetMinRatio() const { return minRatio; }
    double GetBlockPeak() const { return blockPeak; }
    const DspOld::BiquadHighShelf<1>& GetPreEmphasis(int channel) const { return preEmphasis[channel]; }
    const DspOld::BiquadHighShelf<1>& GetDeEmphasis(int channel) const { return deEmphasis[channel]; }

private:
    template <int Curve>
    void ProcessWithCurve(double** channels, int n);
    template <int Curve, bool Emphasis>
    void ProcessAll(double** channels, int n);

    double driveGain = 1.0;
    double minRatio = 1.0;
    int numChannels = 1;
    double blockPeak = 0.0;
    bool emphasisOn = false;
    int curve = kCurveErf;
    DspOld::BiquadHighShelf<1> preEmphasis[kMaxSaturatorChannels];
    DspOld::BiquadHighShelf<1> deEmphasis[kMaxSaturatorChannels];
};
