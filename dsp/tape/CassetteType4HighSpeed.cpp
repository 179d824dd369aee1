#include "dsp/tape/CassetteType4HighSpeed.h"

// Reuses every chrome high-speed stage; only the stored hiss level differs.
CassetteType4HighSpeed::CassetteType4HighSpeed()
    : CassetteType2HighSpeed(0.01 /* -40 dB */)
{
}
