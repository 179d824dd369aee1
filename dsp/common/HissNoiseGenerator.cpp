/*
 * Adds a block of hiss by stepping the generator's words.
 */
#include "dsp/common/HissNoiseGenerator.h"

void HissNoiseGenerator::AddHiss(double* samples, int n, double level)
{
    const double valueScale = ValueScale(level);
    // A local copy is stepped and then written back, advancing the words n steps.
    HissNoiseGenerator generator = *this;
    for (int k = 0; k < n; ++k)
        samples[k] += generator.NextValue(valueScale);
    *this = generator;
}
