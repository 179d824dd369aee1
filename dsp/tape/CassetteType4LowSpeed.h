#pragma once

#include "dsp/tape/CassetteType2LowSpeed.h"

// Metal (Type IV) tape at low speed: the chrome structure with a stronger,
// wider presence lift, a higher band limit and louder hiss.
class CassetteType4LowSpeed : public CassetteType2LowSpeed
{
public:
    CassetteType4LowSpeed();
};
