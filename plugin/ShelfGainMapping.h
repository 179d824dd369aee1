#pragma once

#include <optional>

// How "High Shelf Gain" is spread over the three bands behind it: a boost
// below +3 dB is a 1100 Hz high shelf alone; from +3 dB up the high shelf
// stays at +3 dB and a 1100 Hz low shelf cuts the lows by the whole gain; a
// cut is split 1 : 2 between a 480 Hz and a 4000 Hz high shelf.
struct HighShelfSettings
{
    int highShelfHz;
    double highShelfDb;
    std::optional<int> upperHz; // set only for a cut
    double upperDb;
    double tiltDb;
};

HighShelfSettings MapHighShelfGain(double gainDb);

// The low shelf's corner follows its gain: 160 Hz at 0 dB, 250 Hz at +-15 dB.
int LowShelfFrequencyHz(double gainDb);
