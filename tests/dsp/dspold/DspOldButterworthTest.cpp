#include <cmath>
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dspold/DspOldButterHighPass.h"
#include "dsp/dspold/DspOldButterLowPass.h"
#include "tests/FilterClosedForms.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

namespace {

using DspOldTest::MeasuredResponse;
using FilterClosedForms::Warped;

// One filter of each shape with room for order 4; Setup picks the order.
struct AnyButterworth {
    DspOld::ButterLowPass<4, 1> lowPass;
    DspOld::ButterHighPass<4, 1> highPass;

    DspOld::PoleFilter& Design(bool isHighPass, int order, double cutoff)
    {
        DspOld::PoleFilter& filter = isHighPass ? static_cast<DspOld::PoleFilter&>(highPass) : lowPass;
        filter.Setup(DspOld::Spec{order, 1.0, cutoff});
        return filter;
    }
};

struct ButterworthCase {
    bool highPass;
    int order;
    double cutoff; // cycles per sample
};

const ButterworthCase kCases[] = {
    {false, 1, 5000.0 / 48000.0}, {false, 2, 10000.0 / 96000.0}, {false, 3, 0.05},  {false, 4, 12000.0 / 44100.0},
    {false, 4, 0.01},             {true, 1, 40.0 / 48000.0},     {true, 2, 0.1},    {true, 3, 0.2},
    {true, 4, 0.05},
};

TEST(DspOldButterworth, MagnitudeFollowsPrewarpedFormula)
{
    const double probes[] = {0.0, 0.0005, 0.005, 0.02, 0.1, 0.2, 0.3, 0.45, 0.5};
    for (const ButterworthCase& c : kCases) {
        const char* kind = c.highPass ? "high-pass" : "low-pass";
        for (double f : probes) {
            AnyButterworth filters;
            DspOld::PoleFilter& filter = filters.Design(c.highPass, c.order, c.cutoff);
            ASSERT_EQ(filter.numStages, (c.order + 1) / 2);
            const double ratio = Warped(f, c.cutoff, 1.0);
            const double expected = FilterClosedForms::ButterworthLowPass(c.highPass ? 1.0 / ratio : ratio, c.order);
            EXPECT_NEAR(std::abs(filter.Response(2.0 * kPi * f)), expected, 1e-9)
                << kind << " order " << c.order << " at " << f;
            EXPECT_NEAR(std::abs(MeasuredResponse(filter, f, 1 << 16)), expected, 1e-8)
                << kind << " order " << c.order << " at " << f;
        }
        AnyButterworth filters;
        DspOld::PoleFilter& filter = filters.Design(c.highPass, c.order, c.cutoff);
        EXPECT_NEAR(std::abs(filter.Response(2.0 * kPi * c.cutoff)), std::sqrt(0.5), 1e-12)
            << kind << " order " << c.order;
    }
}

// Odd-order high-passes realise their zero at DC as z^-1 - 1, so they invert:
// gain -1 at Nyquist. The low-passes keep the textbook sign.
TEST(DspOldButterworth, GainSignAtDcAndNyquist)
{
    struct Case {
        bool highPass;
        int order;
        double w;
        double gain;
    };
    const Case cases[] = {
        {false, 1, 0.0, 1.0}, {false, 2, 0.0, 1.0}, {false, 4, 0.0, 1.0},
        {true, 1, kPi, -1.0}, {true, 2, kPi, 1.0},  {true, 3, kPi, -1.0},
    };
    for (const Case& c : cases) {
        AnyButterworth filters;
        const std::complex<double> h = filters.Design(c.highPass, c.order, 0.05).Response(c.w);
        EXPECT_NEAR(h.real(), c.gain, 1e-12) << c.order;
        EXPECT_NEAR(h.imag(), 0.0, 1e-12) << c.order;
    }

    // A sine well above the cutoff comes out of the first-order high-pass inverted.
    DspOld::ButterHighPass<1, 1> highPass;
    highPass.Setup(DspOld::Spec{1, 1.0, 40.0 / 48000.0});
    std::vector<double> sine(48000);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = std::sin(2.0 * kPi * 0.1 * static_cast<double>(n));
    std::vector<double> out = sine;
    highPass.Process(out.size(), out.data(), 0);
    double correlation = 0.0;
    for (size_t n = 24000; n < sine.size(); ++n)
        correlation += out[n] * sine[n];
    EXPECT_NEAR(correlation / 12000.0, -1.0, 1e-3);
}

// Order 1's prototype pole has an imaginary residue of about 1.2e-16 and is
// realised as one real pole; order 4 runs the lower-Q pair first. With
// a = tan(pi fc) = 1 a pole at angle t maps to |z|^2 = (1 + cos t)/(1 - cos t).
TEST(DspOldButterworth, StageLayout)
{
    DspOld::ButterLowPass<1, 1> first;
    first.Setup(DspOld::Spec{1, 1.0, 0.25});
    const double a = std::tan(kPi * 0.25);
    const double pole = (1.0 - a) / (1.0 + a);
    EXPECT_NEAR(first.stages[0].fb1, pole, 1e-15);
    EXPECT_EQ(first.stages[0].fb2, 0.0);
    EXPECT_NEAR(first.stages[0].ff0, (1.0 - pole) / 2.0, 1e-15);
    EXPECT_NEAR(first.stages[0].ff1, (1.0 - pole) / 2.0, 1e-15);
    EXPECT_EQ(first.stages[0].ff2, 0.0);

    DspOld::ButterLowPass<4, 1> fourth;
    fourth.Setup(DspOld::Spec{4, 1.0, 0.25});
    auto radiusSquared = [](double t) { return (1.0 + std::cos(t)) / (1.0 - std::cos(t)); };
    EXPECT_NEAR(fourth.stages[0].fb2, -radiusSquared(7.0 * kPi / 8.0), 1e-12); // about -0.040
    EXPECT_NEAR(fourth.stages[1].fb2, -radiusSquared(5.0 * kPi / 8.0), 1e-12); // about -0.446
    EXPECT_EQ(fourth.stages[1].ff0, 1.0);
    EXPECT_EQ(fourth.stages[1].ff1, 2.0);
    EXPECT_EQ(fourth.stages[1].ff2, 1.0);
}

// Setup again with a new cutoff: new coefficients, same histories.
TEST(DspOldButterworth, SetupKeepsHistories)
{
    DspOld::ButterLowPass<4, 1> filter;
    filter.Setup(DspOld::Spec{4, 1.0, 0.1});
    std::vector<double> block(64, 0.25);
    filter.Process(block.size(), block.data(), 0);
    const std::vector<double> before(filter.history, filter.history + 8);
    const double oldFb1 = filter.stages[1].fb1;
    filter.Setup(DspOld::Spec{4, 1.0, 0.02});
    EXPECT_NE(filter.stages[1].fb1, oldFb1);
    EXPECT_EQ(std::vector<double>(filter.history, filter.history + 8), before);
}

} // namespace
