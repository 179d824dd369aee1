/*
 * Adds noise scaled by scale times level, taken from two words mixed by xor and add every sample.
 */
#include "dsp/HissNoiseGenerator.h"

void HissNoiseGenerator::AddHiss(double* samples, int n, double level)
{
    const double step = static_cast<double>(scale) * level;
    for (int k = 0; k < n; ++k)
    {
        wordA ^= wordB;
        samples[k] += static_cast<double>(static_cast<std::int32_t>(wordB)) * step;
        wordB += wordA;
    }
}
