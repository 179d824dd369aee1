/*
 * Compares the RBJ biquad designs with analog prototypes from FilterClosedForms using complex
 * responses, so phase counts as well as magnitude. DesignedResponse builds a fresh design for each
 * frequency from rate, corner and a third parameter. That third parameter is Q for the low-pass,
 * high-pass and all-pass designs, and a width in octaves for band pass and band stop. On the
 * expected side, the octave width becomes a Q through QFromOctaves.
 */
#include "platform/dspfilters/RBJ.h"

#include "tests/FilterClosedForms.h"

#include <gtest/gtest.h>

namespace {

using namespace FilterClosedForms;

constexpr double kRate = 48000.0;
constexpr double kCorner = 3000.0;
constexpr double kQ = 0.8;
constexpr double kOctaves = 1.5;

template <class Design>
Complex DesignedResponse(double third, double f)
{
    Design design;
    Dsp::Params params;
    params[0] = kRate;
    params[1] = kCorner;
    params[2] = third;
    design.setParams(params);
    return CascadeResponse(design.stages.data(), design.numStages, 2.0 * kPi * f / kRate);
}

struct RbjCase
{
    const char* name;
    // Plain function pointers, so the table's captureless lambdas convert to them.
    Complex (*designed)(double f);
    Complex (*expected)(double f);
};

const RbjCase kRbjCases[] = {
    {"LowPass", [](double f) { return DesignedResponse<Dsp::RBJ::Design::LowPass>(kQ, f); },
     [](double f) { return RbjLowPass(Warped(f, kCorner, kRate), kQ); }},
    {"HighPass", [](double f) { return DesignedResponse<Dsp::RBJ::Design::HighPass>(kQ, f); },
     [](double f) { return RbjHighPass(Warped(f, kCorner, kRate), kQ); }},
    {"BandPass2", [](double f) { return DesignedResponse<Dsp::RBJ::Design::BandPass2>(kOctaves, f); },
     [](double f) { return RbjBandPass(Warped(f, kCorner, kRate), QFromOctaves(kOctaves, kCorner, kRate)); }},
    {"BandStop", [](double f) { return DesignedResponse<Dsp::RBJ::Design::BandStop>(kOctaves, f); },
     [](double f) { return RbjBandStop(Warped(f, kCorner, kRate), QFromOctaves(kOctaves, kCorner, kRate)); }},
    {"AllPass", [](double f) { return DesignedResponse<Dsp::RBJ::Design::AllPass>(kQ, f); },
     [](double f) { return RbjAllPass(Warped(f, kCorner, kRate), kQ); }},
};

// Magnitude and phase, so the all-pass is held to its phase as well.
TEST(RbjDesigns, MatchTheirAnalogPrototypesThroughThePrewarpedBilinearTransform)
{
    for (const RbjCase& c : kRbjCases)
        for (double f : {20.0, 500.0, 2000.0, 3000.0, 4500.0, 12000.0, 23000.0})
        {
            const Complex expected = c.expected(f);
            // The distance between the two complex values bounds the magnitude and phase errors
            // together.
            EXPECT_NEAR(std::abs(c.designed(f) - expected), 0.0, 1e-9 * (1.0 + std::abs(expected))) << c.name << " at " << f << " Hz";
        }
}

TEST(RbjDesigns, BandPassPeaksAtZeroDecibelsAndBandStopNullsAtTheCentre)
{
    // At the corner frequency the band pass gives unit gain and the band stop gives zero.
    EXPECT_NEAR(std::abs(DesignedResponse<Dsp::RBJ::Design::BandPass2>(kOctaves, kCorner)), 1.0, 1e-12);
    EXPECT_NEAR(std::abs(DesignedResponse<Dsp::RBJ::Design::BandStop>(kOctaves, kCorner)), 0.0, 1e-12);
}

} // namespace
