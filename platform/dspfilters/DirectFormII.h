#pragma once

#include "platform/dspfilters/Biquad.h"

namespace Dsp {

// The two delayed intermediate values of one second-order section in direct form II.
struct DirectFormII
{
    double v1 = 0.0;
    double v2 = 0.0;

    // A fixed section and the history it filters with: one link of a series.
    struct Link
    {
        const Biquad* section = nullptr;
        DirectFormII* history = nullptr;
    };

    // The longest series processSeries runs in one pass; more links would no
    // longer keep their histories in registers.
    static constexpr int maxSeriesLinks = 5;

    double process(double in, const Biquad& s)
    {
        step(in, s.b0, s.b1, s.b2, s.a1, s.a2, v1, v2);
        return in;
    }

    // A block through the section, sample for sample as process() would,
    // with the coefficients and history held in registers.
    void processBlock(double* samples, int numSamples, const Biquad& s)
    {
        const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
        double z1 = v1;
        double z2 = v2;
        for (int i = 0; i < numSamples; ++i)
            step(samples[i], b0, b1, b2, a1, a2, z1, z2);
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
            step(firstSamples[i], fb0, fb1, fb2, fa1, fa2, f1, f2);
            step(secondSamples[i], sb0, sb1, sb2, sa1, sa2, s1, s2);
        }
        first.v1 = f1;
        first.v2 = f2;
        second.v1 = s1;
        second.v2 = s2;
    }

    // A block through one section per sample, sections[i] for sample i, as
    // process() would, with the history held in registers.
    void processBlockVarying(double* samples, int numSamples, const Biquad* sections)
    {
        double z1 = v1;
        double z2 = v2;
        for (int i = 0; i < numSamples; ++i)
        {
            const Biquad& s = sections[i];
            step(samples[i], s.b0, s.b1, s.b2, s.a1, s.a2, z1, z2);
        }
        v1 = z1;
        v2 = z2;
    }

    // Two histories over two blocks through the same sections, one per
    // sample, each as processBlockVarying would; the two recursions overlap.
    static void processBlocksVarying(DirectFormII& first, double* firstSamples, DirectFormII& second, double* secondSamples,
                                     int numSamples, const Biquad* sections)
    {
        double f1 = first.v1, f2 = first.v2;
        double s1 = second.v1, s2 = second.v2;
        for (int i = 0; i < numSamples; ++i)
        {
            const Biquad& s = sections[i];
            step(firstSamples[i], s.b0, s.b1, s.b2, s.a1, s.a2, f1, f2);
            step(secondSamples[i], s.b0, s.b1, s.b2, s.a1, s.a2, s1, s2);
        }
        first.v1 = f1;
        first.v2 = f2;
        second.v1 = s1;
        second.v2 = s2;
    }

    // Sections in series over a block of one or two channels, with the
    // results of running each link's section over the whole block in turn
    // (processBlock, link after link). links[k * numChannels + c] is link k of
    // channel c, for count links (1 to maxSeriesLinks) and numChannels 1 or 2.
    //
    // Every sample passes all links before the next one enters. Each link's
    // recursion still sees the same inputs in the same order, but the links
    // no longer wait for one another's whole block: link k works on sample i
    // while link k - 1 already works on sample i + 1. Two channels go through
    // every operation together.
    static void processSeries(const Link* links, int count, int numChannels, double* const* channels, int numSamples);

    // One sample x through one section, in place. Value is a double, or a
    // vector of them that goes through every operation lane by lane, each
    // lane rounded as the scalar operation rounds it. Taken by reference, so
    // that vectors wider than the default target's pass without an ABI change.
    template <class Value>
    static void step(Value& x, const Value& b0, const Value& b1, const Value& b2, const Value& a1, const Value& a2,
                     Value& z1, Value& z2)
    {
        const Value w = x - a1 * z1 - a2 * z2;
        x = b0 * w + b1 * z1 + b2 * z2;
        z2 = z1;
        z1 = w;
    }
};

} // namespace Dsp
