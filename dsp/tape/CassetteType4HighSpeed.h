#pragma once

#include "dsp/tape/CassetteType2HighSpeed.h"

// Metal (Type IV) tape at high speed: the chrome filters with louder hiss.
class CassetteType4HighSpeed : public CassetteType2HighSpeed
{
public:
    CassetteType4HighSpeed();
};
