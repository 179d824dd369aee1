#pragma once

// The four level meters, each with its own detector and channel.
enum MeterCtrlTag
{
    kMeterInputLeft = 0,
    kMeterInputRight = 1,
    kMeterOutputLeft = 2,
    kMeterOutputRight = 3,
    kNumMeters
};

// The lowest level a meter shows, in dB: silence (minus infinity) reads as this.
inline constexpr double kMeterFloorDb = -120.0;
