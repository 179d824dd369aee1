#pragma once

#include "platform/dspfilters/Biquad.h"

namespace Dsp {

// The two delayed intermediate values of one second-order section in direct form II.
struct DirectFormII
{
    double v1 = 0.0;
    double v2 = 0.0;

    double process(double in, const Biquad& s) { return step(in, s.b0, s.b1, s.b2, s.a1, s.a2, v1, v2); }

    // A block through the section, sample for sample as process() would,
    // with the coefficients and history held in registers.
    void processBlock(double* samples, int numSamples, const Biquad& s)
    {
        const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
        double z1 = v1;
        double z2 = v2;
        for (int i = 0; i < numSamples; ++i)
            samples[i] = step(samples[i], b0, b1, b2, a1, a2, z1, z2);
        v1 = z1;
        v2 = z2;
    }

    // Two sections over two blocks of the same length, each as processBlock
    // would. Each recursion waits on its own previous sample; interleaving two
    // independent ones lets the processor overlap them.
    static void processBlocks(DirectFormII& first, const Biquad& firstSection, double* firstSamples,
                              DirectFormII& second, const Biquad& secondSection, double* secondSamples, int numSamples)
    {
        const double fb0 = firstSection.b0, fb1 = firstSection.b1, fb2 = firstSection.b2;
        const double fa1 = firstSection.a1, fa2 = firstSection.a2;
        const double sb0 = secondSection.b0, sb1 = secondSection.b1, sb2 = secondSection.b2;
        const double sa1 = secondSection.a1, sa2 = secondSection.a2;
        double f1 = first.v1, f2 = first.v2;
        double s1 = second.v1, s2 = second.v2;
        for (int i = 0; i < numSamples; ++i)
        {
            firstSamples[i] = step(firstSamples[i], fb0, fb1, fb2, fa1, fa2, f1, f2);
            secondSamples[i] = step(secondSamples[i], sb0, sb1, sb2, sa1, sa2, s1, s2);
        }
        first.v1 = f1;
        first.v2 = f2;
        second.v1 = s1;
        second.v2 = s2;
    }

private:
    static double step(double in, double b0, double b1, double b2, double a1, double a2, double& z1, double& z2)
    {
        const double w = in - a1 * z1 - a2 * z2;
        const double out = b0 * w + b1 * z1 + b2 * z2;
        z2 = z1;
        z1 = w;
        return out;
    }
};

} // namespace Dsp
