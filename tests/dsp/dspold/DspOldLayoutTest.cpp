/*
 * Checks how a layout of poles and zeros is folded into second-order stages, and how a cascade
 * evaluates its response. Realisation loads roots, a normalising frequency and a gain into its
 * inherited layout, then realises them into its own cascade. Each case lists the stages expected
 * before normalisation. The test rebuilds the normalised values by evaluating those stages at the
 * same frequency and scaling only stage 0's numerator. The last test pins the response with no
 * stages and with a pole on the unit circle.
 */
#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dspold/DspOldCascadeSpace.h"
#include "dsp/dspold/DspOldLayoutSpace.h"

namespace {

using Complex = std::complex<double>;

// A layout and a cascade of three stages to realise it into.
struct Realisation : DspOld::LayoutSpace<6> {
    DspOld::CascadeSpace<6> cascade;

    // p and z must fit the layout's storage, because the loops index the value arrays directly;
    // the counts then say how many entries the realisation reads.
    void Realize(const std::vector<Complex>& p, const std::vector<Complex>& z, double w, double gain)
    {
        for (size_t i = 0; i < p.size(); ++i)
            poles->values[i] = p[i];
        for (size_t i = 0; i < z.size(); ++i)
            zeros->values[i] = z[i];
        poles->count = static_cast<int>(p.size());
        zeros->count = static_cast<int>(z.size());
        normalW = w;
        normalGain = gain;
        DspOld::Layout::Realize(cascade);
    }
};

// Expected stage before normalisation: denominator 1 - fb1 z^-1 - fb2 z^-2,
// numerator ff0 + ff1 z^-1 + ff2 z^-2.
struct ExpectedStage {
    double fb1, fb2, ff0, ff1, ff2;
};

// Evaluates one stage with z^-1 = e^{-jw}. For {0.5, 0, 1, 1, 0} at w = 0.7, |1 + z^-1| is about
// 1.879 and |1 - 0.5 z^-1| about 0.697, giving a magnitude near 2.70.
Complex Evaluate(const ExpectedStage& s, double w)
{
    const Complex z1 = std::polar(1.0, -w);
    const Complex z2 = z1 * z1;
    return (s.ff0 + s.ff1 * z1 + s.ff2 * z2) / (1.0 - s.fb1 * z1 - s.fb2 * z2);
}

// Stages are listed in cascade order, so entry i is compared with cascade.stages[i] and their
// count with numStages.
struct RealisationCase {
    const char* name;
    std::vector<Complex> poles;
    std::vector<Complex> zeros;
    std::vector<ExpectedStage> stages;
};

// Poles p give 1 - p z^-1, zeros d give z^-1 - d; pairs fill the stages
// from the last, a lone real root stays in stage 0.
const RealisationCase kCases[] = {
    {"lone real pole and zero stay in stage 0", {{0.5, 0.0}}, {{-1.0, 0.0}}, {{0.5, 0.0, 1.0, 1.0, 0.0}}},
    {"zero at +1 is z^-1 - 1", {{0.5, 0.0}}, {{1.0, 0.0}}, {{0.5, 0.0, -1.0, 1.0, 0.0}}},
    {"real pair stays when there is one stage",
     {{0.5, 0.0}, {0.25, 0.0}},
     {{-1.0, 0.0}, {-1.0, 0.0}},
     {{0.75, -0.125, 1.0, 2.0, 1.0}}},
    {"real pair moves to the last free stage",
     {{0.5, 0.0}, {0.25, 0.0}, {0.1, 0.0}},
     {{-1.0, 0.0}, {-1.0, 0.0}, {0.5, 0.0}},
     {{0.1, 0.0, -0.5, 1.0, 0.0}, {0.75, -0.125, 1.0, 2.0, 1.0}}},
    {"complex pairs fill from the last stage, conjugates skipped",
     {{0.3, 0.4}, {0.3, -0.4}, {-0.2, 0.6}, {-0.2, -0.6}, {0.5, 0.0}, {0.25, 0.0}},
     {{0.0, 1.0}, {0.0, -1.0}, {1.0, 0.0}, {1.0, 0.0}, {-1.0, 0.0}},
     {{0.75, -0.125, 1.0, 1.0, 0.0}, {-0.4, -0.4, 1.0, -2.0, 1.0}, {0.6, -0.25, 1.0, 0.0, 1.0}}},
    {"imaginary part below 1e-6 counts as real", {{0.5, 5e-7}}, {{-1.0, -5e-7}}, {{0.5, 0.0, 1.0, 1.0, 0.0}}},
    {"imaginary part above 1e-6 makes a pair", {{0.5, 2e-6}}, {{-1.0, 2e-6}},
     {{1.0, -(0.25 + 4e-12), 1.0 + 4e-12, 2.0, 1.0}}},
};

TEST(DspOldLayout, RealizeFoldsRootsIntoStages)
{
    const double normalW = 0.7;
    const double normalGain = 2.5;
    for (const RealisationCase& c : kCases) {
        Realisation r;
        r.Realize(c.poles, c.zeros, normalW, normalGain);
        ASSERT_EQ(r.cascade.numStages, static_cast<int>(c.stages.size())) << c.name;

        Complex unscaled = 1.0;
        for (const ExpectedStage& s : c.stages)
            unscaled *= Evaluate(s, normalW);
        // Only stage 0 carries this factor, so the product of all stages reaches normalGain at
        // normalW. For the first case, 2.5 / 2.70 gives about 0.93.
        const double scale = normalGain / std::abs(unscaled);
        for (size_t i = 0; i < c.stages.size(); ++i) {
            const ExpectedStage& e = c.stages[i];
            const DspOld::Stage& got = r.cascade.stages[i];
            const double s = (i == 0) ? scale : 1.0;
            // Denominators are never scaled, which is why they are held to 1e-15 while the scaled
            // numerators get 1e-12.
            EXPECT_NEAR(got.fb1, e.fb1, 1e-15) << c.name << " stage " << i;
            EXPECT_NEAR(got.fb2, e.fb2, 1e-15) << c.name << " stage " << i;
            EXPECT_NEAR(got.ff0, e.ff0 * s, 1e-12) << c.name << " stage " << i;
            EXPECT_NEAR(got.ff1, e.ff1 * s, 1e-12) << c.name << " stage " << i;
            EXPECT_NEAR(got.ff2, e.ff2 * s, 1e-12) << c.name << " stage " << i;
        }
        EXPECT_NEAR(std::abs(r.cascade.Response(normalW)), normalGain, 1e-12) << c.name;
    }
}

// The response is N / D of the stages, NaN when D vanishes, 1 without stages.
TEST(DspOldCascade, ResponseEdgeCases)
{
    DspOld::CascadeSpace<2> cascade;
    EXPECT_EQ(cascade.Response(1.0), Complex(1.0, 0.0));

    cascade.numStages = 1;
    cascade.stages[0] = {1.0, 0.0, 1.0, 0.0, 0.0, {}}; // pole on the unit circle at DC
    // With fb1 = 1 the denominator is 1 - z^-1, which is exactly zero at w = 0, so dividing by it
    // gives NaN in both parts.
    const Complex atDc = cascade.Response(0.0);
    EXPECT_TRUE(std::isnan(atDc.real()) && std::isnan(atDc.imag()));
}

} // namespace
