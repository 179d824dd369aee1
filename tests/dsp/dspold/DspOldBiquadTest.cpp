/*
 * Tests the four DspOld biquad designs against the magnitudes of their analog prototypes and
 * against a few behaviours that define them. AnyBiquad sets up the named design and returns it
 * through the common CascadeFilter base, so one table of cases drives every design. For each case,
 * both the filter's computed Response and a measured response are compared with the prewarped
 * analog magnitude. Further tests check the level that silence settles at, the high-pass's
 * polarity, 0 dB shelves and peaks, and that Setup leaves the history alone.
 */
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dspold/DspOldBiquadHighPass.h"
#include "dsp/dspold/DspOldBiquadHighShelf.h"
#include "dsp/dspold/DspOldBiquadLowShelf.h"
#include "dsp/dspold/DspOldBiquadPeak.h"
#include "tests/FilterClosedForms.h"
#include "tests/TestSignals.h"
#include "tests/dsp/dspold/DspOldTestSupport.h"

namespace {

using DspOldTest::MeasuredResponse;
using FilterClosedForms::Warped;

// The cookbook's analog prototypes; its digital designs are their prewarped
// bilinear transforms, so |H(e^jw)| = |H(j tan(w/2) / tan(w0/2))|.
using DspOldTest::AnalogHighShelf;

// The unnamed gain parameter keeps the signature of MagnitudeCase::analog; a high-pass has no
// gain.
double AnalogHighPass(double ratio, double q, double)
{
    return std::abs(FilterClosedForms::RbjHighPass(ratio, q));
}

double AnalogPeak(double ratio, double q, double gainDb)
{
    // The bell takes A = 10^(gainDb/40), the square root of the linear gain: +6 dB gives A of
    // about 1.413.
    return std::abs(FilterClosedForms::RbjBell(ratio, std::pow(10.0, gainDb / 40.0), q));
}

double AnalogLowShelf(double ratio, double slope, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    // The shelf's slope is turned into a Q through A before the prototype is evaluated.
    return std::abs(FilterClosedForms::RbjLowShelf(ratio, a, FilterClosedForms::ShelfQ(a, slope)));
}

enum class Design { HighPass, Peak, LowShelf, HighShelf };

// One filter of each design behind a common face, so one table drives all.
struct AnyBiquad {
    DspOld::BiquadHighPass<1> highPass;
    DspOld::BiquadPeak<1> peak;
    DspOld::BiquadLowShelf<1> lowShelf;
    DspOld::BiquadHighShelf<1> highShelf;

    // Only the member for the chosen design is set up; the returned reference points into this
    // struct, so the AnyBiquad must outlive its use.
    DspOld::CascadeFilter& Design(Design design, double normFreq, double gainDb, double qOrSlope)
    {
        switch (design) {
        case Design::HighPass: highPass.Setup(normFreq, qOrSlope); return highPass;
        case Design::Peak: peak.Setup(normFreq, gainDb, qOrSlope); return peak;
        case Design::LowShelf: lowShelf.Setup(normFreq, gainDb, qOrSlope); return lowShelf;
        case Design::HighShelf: highShelf.Setup(normFreq, gainDb, qOrSlope); return highShelf;
        }
        // Reached only for a value outside the four enumerators.
        return highPass;
    }
};

struct MagnitudeCase {
    const char* name;
    Design design;
    double normFreq;
    double gainDb;
    double qOrSlope;
    double (*analog)(double ratio, double qOrSlope, double gainDb);
};

const MagnitudeCase kMagnitudeCases[] = {
    {"high-pass 40 Hz at 48k, Q 0.5", Design::HighPass, 40.0 / 48000.0, 0.0, 0.5, AnalogHighPass},
    {"high-pass 0.05, Q 2", Design::HighPass, 0.05, 0.0, 2.0, AnalogHighPass},
    {"peak 0.02 +6 dB Q 1", Design::Peak, 0.02, 6.0, 1.0, AnalogPeak},
    {"peak 0.2 -9 dB Q 3", Design::Peak, 0.2, -9.0, 3.0, AnalogPeak},
    {"low shelf 0.01 +4 dB S 1", Design::LowShelf, 0.01, 4.0, 1.0, AnalogLowShelf},
    {"low shelf 0.1 -6 dB S 0.5", Design::LowShelf, 0.1, -6.0, 0.5, AnalogLowShelf},
    {"high shelf 4500 Hz at 96k +3 dB S 0.7", Design::HighShelf, 4500.0 / 96000.0, 3.0, 0.7, AnalogHighShelf},
    {"high shelf 0.3 -3 dB S 0.7", Design::HighShelf, 0.3, -3.0, 0.7, AnalogHighShelf},
};

TEST(DspOldBiquad, MagnitudeFollowsCookbookPrototypes)
{
    // Probes are normalised frequencies in cycles per sample, all below Nyquist at 0.5.
    const double probes[] = {0.001, 0.01, 0.03, 0.1, 0.25, 0.4, 0.49};
    for (const MagnitudeCase& c : kMagnitudeCases) {
        for (double f : probes) {
            // A fresh set of filters for each probe means every measurement starts from a newly
            // set-up filter.
            AnyBiquad filters;
            DspOld::CascadeFilter& filter = filters.Design(c.design, c.normFreq, c.gainDb, c.qOrSlope);
            const double expected = c.analog(Warped(f, c.normFreq, 1.0), c.qOrSlope, c.gainDb);
            // The tolerance is absolute for magnitudes up to 1 and relative above them: an
            // expected 0.01 allows 1e-9, and an expected 2 allows 2e-9.
            const double tolerance = 1e-9 * std::max(1.0, expected);
            // Response takes radians per sample, hence the factor 2 pi f.
            EXPECT_NEAR(std::abs(filter.Response(2.0 * kPi * f)), expected, tolerance)
                << c.name << " at " << f;
            EXPECT_NEAR(std::abs(MeasuredResponse(filter, f)), expected, tolerance) << c.name << " at " << f;
        }
    }
}

// On silence every w settles at 1e-25 / (1 - fb1 - fb2), so the output
// settles at 1e-25 times the gain at DC: 0 (exactly) for the high-pass,
// A^2 for the low shelf, 1 for the others.
TEST(DspOldBiquad, SilenceSettlesAtOffsetTimesDcGain)
{
    struct Case {
        const char* name;
        Design design;
        double gainDb;
        double dcGain;
    };
    const Case cases[] = {
        {"high-pass", Design::HighPass, 0.0, 0.0},
        {"peak +6 dB", Design::Peak, 6.0, 1.0},
        {"low shelf +6 dB", Design::LowShelf, 6.0, std::pow(10.0, 6.0 / 20.0)},
        {"low shelf -12 dB", Design::LowShelf, -12.0, std::pow(10.0, -12.0 / 20.0)},
        {"high shelf -3 dB", Design::HighShelf, -3.0, 1.0},
    };
    for (const Case& c : cases) {
        AnyBiquad filters;
        DspOld::CascadeFilter& filter = filters.Design(c.design, 0.02, c.gainDb, 0.7);
        // 20000 samples give the poles at 0.02 with Q 0.7 time to settle.
        std::vector<double> silence(20000, 0.0);
        filter.Process(silence.size(), silence.data(), 0);
        // The high-pass's DC gain is exactly zero, so it is compared exactly; the others are
        // compared within a relative 1e-9. For the +6 dB shelf the DC gain is A^2 = 10^(6/20),
        // about 1.995.
        if (c.dcGain == 0.0)
            EXPECT_EQ(silence.back(), 0.0) << c.name;
        else
            EXPECT_NEAR(silence.back(), 1e-25 * c.dcGain, 1e-25 * c.dcGain * 1e-9) << c.name;
    }
}

// The high-pass keeps the cookbook magnitude but inverts: a Nyquist-rate
// square wave comes out negated, a constant dies away.
TEST(DspOldBiquad, HighPassInvertsPolarity)
{
    DspOld::BiquadHighPass<1> filter;
    // With the cutoff at 0.01, far below Nyquist, the magnitude at Nyquist is close to 1, so after
    // 4000 samples only the sign flip remains.
    filter.Setup(0.01, 0.7071);
    std::vector<double> nyquist(4000);
    for (size_t n = 0; n < nyquist.size(); ++n)
        nyquist[n] = (n % 2 == 0) ? 1.0 : -1.0;
    std::vector<double> out = nyquist;
    filter.Process(out.size(), out.data(), 0);
    // The last sample, n = 3999, is odd, so the input there is -1 and the output should be +1.
    EXPECT_NEAR(out.back(), -nyquist.back(), 1e-12);

    DspOld::BiquadHighPass<1> dcFilter;
    dcFilter.Setup(0.01, 0.7071);
    std::vector<double> dc(4000, 1.0);
    dcFilter.Process(dc.size(), dc.data(), 0);
    // The high-pass's zero at DC drains the constant input.
    EXPECT_NEAR(dc.back(), 0.0, 1e-12);
}

// A 0 dB shelf is the identity; a 0 dB peaking stage only passes every
// frequency at unit magnitude, with the phase of a second-order all-pass.
TEST(DspOldBiquad, ZeroDbShelvesAreIdentityAndZeroDbPeakIsAllPass)
{
    const std::vector<double> noise = test_signals::Noise(1000, 7);
    for (Design design : {Design::LowShelf, Design::HighShelf}) {
        AnyBiquad filters;
        // At 0 dB, A is 1, so each shelf's numerator equals its denominator.
        DspOld::CascadeFilter& filter = filters.Design(design, 0.05, 0.0, 0.7);
        std::vector<double> out = noise;
        filter.Process(out.size(), out.data(), 0);
        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_NEAR(out[n], noise[n], 1e-14) << "sample " << n;
    }

    for (double f : {0.001, 0.05, 0.1, 0.3, 0.45}) {
        DspOld::BiquadPeak<1> peak;
        peak.Setup(0.05, 0.0, 2.0);
        EXPECT_NEAR(std::abs(MeasuredResponse(peak, f)), 1.0, 1e-9) << f;
    }
    DspOld::BiquadPeak<1> peak;
    peak.Setup(0.05, 0.0, 2.0);
    std::vector<double> out = noise;
    peak.Process(out.size(), out.data(), 0);
    double largestChange = 0.0;
    for (size_t n = 0; n < out.size(); ++n)
        largestChange = std::max(largestChange, std::abs(out[n] - noise[n]));
    // A change above 0.1 shows that the peak alters the waveform through its phase even though
    // every magnitude is 1.
    EXPECT_GT(largestChange, 0.1);
}

// A redesign while audio runs continues from the old intermediate values.
TEST(DspOldBiquad, RedesignKeepsHistory)
{
    DspOld::BiquadPeak<1> filter;
    filter.Setup(0.02, 6.0, 1.0);
    std::vector<double> noise = test_signals::Noise(100, 7);
    filter.Process(noise.size(), noise.data(), 0);
    // history holds the stage's two intermediate values, which a redesign must not touch.
    const double w1 = filter.history[0];
    const double w2 = filter.history[1];
    // A nonzero value keeps the equality checks below from passing merely because the history was
    // reset to zero.
    ASSERT_NE(w1, 0.0);
    filter.Setup(0.2, -6.0, 0.5);
    EXPECT_EQ(filter.history[0], w1);
    EXPECT_EQ(filter.history[1], w2);
    // Setup keeps the filter at its single stage.
    EXPECT_EQ(filter.numStages, 1);
}

} // namespace
