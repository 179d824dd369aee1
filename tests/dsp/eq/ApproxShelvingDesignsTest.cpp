#include "dsp/eq/ApproxShelvingDesigns.h"

#include "tests/FilterClosedForms.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace FilterClosedForms;

constexpr double kRate = 48000.0;

enum class Shape
{
    lowShelf,
    highShelf,
    bell,
};

// The fourth argument is the slope for the shelves, the bandwidth in octaves for the bell.
Dsp::Biquad Designed(Shape shape, double f, double gainDb, double slopeOrOctaves)
{
    Dsp::Biquad biquad;
    switch (shape)
    {
        case Shape::lowShelf: DesignLowShelf(kRate, f, gainDb, slopeOrOctaves, biquad); break;
        case Shape::highShelf: DesignHighShelf(kRate, f, gainDb, slopeOrOctaves, biquad); break;
        case Shape::bell: DesignBandShelf(kRate, f, gainDb, slopeOrOctaves, biquad); break;
    }
    return biquad;
}

// The exact cookbook filter, the q given or derived from slope or bandwidth.
Complex Cookbook(Shape shape, double f, double fc, double gainDb, double slopeOrOctaves)
{
    const double w = Warped(f, fc, kRate);
    const double a = std::pow(10.0, gainDb / 40.0);
    switch (shape)
    {
        case Shape::lowShelf: return RbjLowShelf(w, a, ShelfQ(a, slopeOrOctaves));
        case Shape::highShelf: return RbjHighShelf(w, a, ShelfQ(a, slopeOrOctaves));
        case Shape::bell: return RbjBell(w, a, QFromOctaves(slopeOrOctaves, fc, kRate));
    }
    return 0.0;
}

double Magnitude(const Dsp::Biquad& biquad, double f)
{
    return std::abs(CascadeResponse(&biquad, 1, 2.0 * kPi * f / kRate));
}

struct DesignCase
{
    Shape shape;
    double frequency;
    double gainDb;
    double slopeOrOctaves;
    double toleranceDb;   // what the approximated roots, sine and cosine may move the response
};

const DesignCase kCases[] = {
    {Shape::lowShelf, 100.0, -12.0, 1.0, 0.6},    {Shape::lowShelf, 1500.0, 9.0, 0.7, 0.2},
    {Shape::lowShelf, 8000.0, 18.0, 0.4, 0.3},    {Shape::lowShelf, 1500.0, -6.0, 0.4, 0.06},
    {Shape::highShelf, 100.0, 12.0, 1.0, 0.6},    {Shape::highShelf, 1500.0, -9.0, 0.7, 0.2},
    {Shape::highShelf, 8000.0, 6.0, 0.4, 0.06},   {Shape::highShelf, 3000.0, -18.0, 0.7, 0.15},
    {Shape::bell, 100.0, -12.0, 0.8, 0.12},        {Shape::bell, 1500.0, 9.0, 1.0, 0.07},
    {Shape::bell, 8000.0, 18.0, 2.0, 0.01},        {Shape::bell, 2000.0, -6.0, 1.0, 0.05},
};

TEST(ApproxShelvingDesigns, StayCloseToTheExactCookbookFilters)
{
    for (const DesignCase& c : kCases)
    {
        const Dsp::Biquad biquad = Designed(c.shape, c.frequency, c.gainDb, c.slopeOrOctaves);
        for (double f = 10.0; f < 23900.0; f *= 1.05)
        {
            const double expected = std::abs(Cookbook(c.shape, f, c.frequency, c.gainDb, c.slopeOrOctaves));
            EXPECT_NEAR(Db(Magnitude(biquad, f)), Db(expected), c.toleranceDb)
                << "shape " << static_cast<int>(c.shape) << " at " << c.frequency << " Hz, " << c.gainDb << " dB, at " << f << " Hz";
        }
    }
}

// Sine and cosine cancel out of the gains at DC and Nyquist, so those are
// exact whatever the approximations: A^2 at the shelved end, 1 at the other.
TEST(ApproxShelvingDesigns, KeepExactGainsAtDcAndNyquist)
{
    for (const DesignCase& c : kCases)
    {
        const Dsp::Biquad biquad = Designed(c.shape, c.frequency, c.gainDb, c.slopeOrOctaves);
        const double shelf = std::pow(10.0, c.gainDb / 20.0);
        const double dcGain = (biquad.b0 + biquad.b1 + biquad.b2) / (1.0 + biquad.a1 + biquad.a2);
        const double nyquistGain = (biquad.b0 - biquad.b1 + biquad.b2) / (1.0 - biquad.a1 + biquad.a2);
        EXPECT_NEAR(dcGain, c.shape == Shape::lowShelf ? shelf : 1.0, 1e-9) << static_cast<int>(c.shape) << " " << c.frequency;
        EXPECT_NEAR(nyquistGain, c.shape == Shape::highShelf ? shelf : 1.0, 1e-9) << static_cast<int>(c.shape) << " " << c.frequency;
    }
}

TEST(ApproxShelvingDesigns, PassTheSignalUnchangedAtZeroDecibels)
{
    for (Shape shape : {Shape::lowShelf, Shape::highShelf, Shape::bell})
        for (double f : {50.0, 1000.0, 15000.0})
        {
            const Dsp::Biquad biquad = Designed(shape, f, 0.0, 0.6);
            EXPECT_DOUBLE_EQ(biquad.b0, 1.0);
            EXPECT_DOUBLE_EQ(biquad.b1, biquad.a1);
            EXPECT_DOUBLE_EQ(biquad.b2, biquad.a2);
        }
}

// At a quarter of the rate the approximated sine and cosine are within 2e-8
// of 1 and 0, and with A = 4 and slope 1 the roots are ApproxSqrt(4) = 2 and
// ApproxSqrt(2) = 1.5: the shelf is then the exact cookbook shelf whose
// damping term sqrt(A)/Q is 2 x 1.5 = 3 instead of 2 sqrt(2).
TEST(ApproxShelvingDesigns, ShelvesTakeBothRootsFromTheApproximation)
{
    const double gainDb = 40.0 * std::log10(4.0);
    const double fc = kRate / 4.0;
    for (Shape shape : {Shape::lowShelf, Shape::highShelf})
    {
        const Dsp::Biquad biquad = Designed(shape, fc, gainDb, 1.0);
        for (double f : {300.0, 6000.0, 12000.0, 18000.0})
        {
            const double w = Warped(f, fc, kRate);
            const Complex expected = shape == Shape::lowShelf ? RbjLowShelf(w, 4.0, 2.0 / 3.0) : RbjHighShelf(w, 4.0, 2.0 / 3.0);
            EXPECT_NEAR(Magnitude(biquad, f), std::abs(expected), 1e-6) << static_cast<int>(shape) << " at " << f;
        }
    }
}

// A steep slope with a large gain makes the term under the root negative;
// its magnitude is used, and the filter stays stable with its exact end gains.
TEST(ApproxShelvingDesigns, SteepSlopeWithLargeGainStillGivesAStableShelf)
{
    const double gainDb = 24.0;
    const double a = std::pow(10.0, gainDb / 40.0);
    ASSERT_LT((a + 1.0 / a) * (1.0 / 4.0 - 1.0) + 2.0, 0.0);
    for (Shape shape : {Shape::lowShelf, Shape::highShelf})
    {
        const Dsp::Biquad biquad = Designed(shape, 1000.0, gainDb, 4.0);
        EXPECT_LT(std::abs(biquad.a2), 1.0);
        EXPECT_LT(std::abs(biquad.a1), 1.0 + biquad.a2);
        EXPECT_NEAR(Magnitude(biquad, shape == Shape::lowShelf ? 0.0 : kRate / 2.0), a * a, 1e-9);
    }
}

} // namespace
