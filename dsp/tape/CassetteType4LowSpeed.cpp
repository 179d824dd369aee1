#include "dsp/tape/CassetteType4LowSpeed.h"

// Compared with chrome: 6 dB at Q 1.0 and an 11 kHz band limit.
CassetteType4LowSpeed::CassetteType4LowSpeed()
    : CassetteType2LowSpeed(Voicing{6.0, 1.0, 11000.0, 0.01 /* -40 dB */})
{
}
