#pragma once

// The identity of a parameter everywhere: the host's parameter id, the page's
// data-paramid, the position in the state document and the link slot.
enum ParamIndex
{
    kMixerEnabled = 0,
    kTapeEnabled,
    kMixerHiss,
    kTapeHiss,
    kInputGain,
    kHighShelfGain,
    kPeakGain,
    kPeakFrequency,
    kLowShelfGain,
    kTapeSpeed,
    kTapeType,
    kOutputGain,
    kOversampling,
    kGainCompensation,
    kRouting,
    kLink,
    kNumParams
};
