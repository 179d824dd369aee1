#pragma once

namespace DspOld
{
class PoleFilter;
}

// A tape response model: the fixed cascade of filter stages of one tape
// formulation at one speed, and the peak level of its hiss. Models are designed
// for a rate before they process; a redesign keeps the filter histories, so
// audio runs on seamlessly across a rate change.
class CassetteFreqResponse
{
public:
    CassetteFreqResponse() = default;
    CassetteFreqResponse(const CassetteFreqResponse&) = delete;
    CassetteFreqResponse& operator=(const CassetteFreqResponse&) = delete;

    // Designs every stage for rate and sets the model's hiss level.
    virtual void SetSampleRate(int rate) = 0;
    // Filters one channel block in place through the stages in order.
    virtual void Process(double* samples, int n) = 0;
    // Linear peak amplitude of the model's hiss; 0 until the first design.
    double GetHissLevel() const { return hissLevel; }

protected:
    ~CassetteFreqResponse() = default;

    // Normalised stage frequency hz / rate. Stages that would reach half the
    // rate (the 12 kHz stages at a 22050 Hz host, every treble stage at
    // 8000 Hz) sit just below it instead, where every design stays stable.
    static double StageFrequency(double hz, double rate);
    // Designs a Butterworth cascade of the given order at a normalised cutoff.
    static void DesignButterworth(DspOld::PoleFilter& filter, int order, double normalisedCutoff);

    double hissLevel = 0.0;
};
