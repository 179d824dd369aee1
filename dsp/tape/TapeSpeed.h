#pragma once

// Tape speed of a tape response model; any value but 0 counts as high speed.
enum TapeSpeed : int
{
    kTapeSpeedLow = 0,
    kTapeSpeedHigh = 1,
};
