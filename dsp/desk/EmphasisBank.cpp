/*
 * Designs two pairs of low shelves and runs a block through the pre-emphasis pair, the desk's soft
 * clip then hard clip, and the de-emphasis pair.
 */
#include "dsp/desk/EmphasisBank.h"

#include "dsp/desk/DeskCurves.h"

void EmphasisBank::SetSampleRate(int rate)
{
    const double fs = rate;
    preEmphasis1.Setup(120.0 / fs, 10.0, 1.4);
    preEmphasis2.Setup(850.0 / fs, 6.0, 0.4);
    // De-emphasis repeats each pre-emphasis shelf with its gain negated.
    deEmphasis1.Setup(120.0 / fs, -10.0, 1.4);
    deEmphasis2.Setup(850.0 / fs, -6.0, 0.4);
}

void EmphasisBank::ProcessClipped(double* samples, int n)
{
    if (n <= 0)
        return;
    const auto frames = static_cast<size_t>(n);
    preEmphasis.Process(samples, frames);
    for (int k = 0; k < n; ++k)
        samples[k] = DeskHardClip(DeskSoftClip(samples[k]));
    deEmphasis.Process(samples, frames);
}
