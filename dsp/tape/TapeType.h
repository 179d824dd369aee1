#pragma once

// Tape formulation of a tape response model; other values select no model.
enum TapeType : int
{
    kTapeTypeI = 0,  // "Type I (Normal)"
    kTapeTypeII = 1, // "Type II (Chrome)"
    kTapeTypeIV = 2, // "Type IV (Metal)"
};
