/*
 * Checks the Butterworth designs against closed-form magnitudes from FilterClosedForms. Each
 * case's biquad stages are evaluated as a cascade at frequencies from 20 Hz to just below Nyquist.
 * The result is compared with the closed form taken at the same frequency through Warped. Two
 * further tests check how an order parameter becomes a whole order within a design's maximum, and
 * that a first-order design keeps to one order.
 */
#include "platform/dspfilters/Butterworth.h"

#include "tests/FilterClosedForms.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace FilterClosedForms;
using Dsp::Butterworth::Response;

constexpr double kRate = 48000.0;
constexpr double kCorner = 2500.0;

struct ButterworthCase
{
    Response response;
    int order;
    double gainDb;
};

double ExpectedMagnitude(const ButterworthCase& c, double f)
{
    const double w = Warped(f, kCorner, kRate);
    switch (c.response)
    {
        case Response::lowPass: return ButterworthLowPass(w, c.order);
        case Response::highPass: return ButterworthHighPass(w, c.order);
        case Response::lowShelf: return ButterworthLowShelf(w, c.order, c.gainDb);
        case Response::highShelf: return ButterworthHighShelf(w, c.order, c.gainDb);
    }
    // Reached only when response holds a value outside the four cases.
    return 0.0;
}

const ButterworthCase kCases[] = {
    {Response::lowPass, 1, 0.0},   {Response::lowPass, 2, 0.0},    {Response::lowPass, 3, 0.0},
    {Response::lowPass, 4, 0.0},   {Response::lowPass, 8, 0.0},    {Response::highPass, 1, 0.0},
    {Response::highPass, 2, 0.0},  {Response::highPass, 3, 0.0},   {Response::highPass, 4, 0.0},
    {Response::highPass, 8, 0.0},  {Response::lowShelf, 2, 9.0},   {Response::lowShelf, 2, -12.0},
    {Response::highShelf, 2, 9.0}, {Response::highShelf, 2, -12.0}, {Response::lowShelf, 3, 6.0},
};

TEST(ButterworthDesigns, MatchTheirClosedFormMagnitudes)
{
    for (const ButterworthCase& c : kCases)
    {
        // Four stages fit order 8, since each biquad carries up to two orders: (8 + 1) / 2 = 4.
        std::array<Dsp::Biquad, 4> stages;
        const int numStages = Dsp::Butterworth::DesignStages(c.response, c.order, kRate, kCorner, c.gainDb, stages.data());
        // Odd orders round up: order 3 gives 2 stages and order 1 gives 1.
        EXPECT_EQ(numStages, (c.order + 1) / 2);
        for (double f : {20.0, 800.0, 2000.0, 2500.0, 3200.0, 9000.0, 23900.0})
        {
            // The angle is 2πf/rate, so 23900 Hz sits just below the 24000 Hz Nyquist frequency.
            const double magnitude = std::abs(CascadeResponse(stages.data(), numStages, 2.0 * kPi * f / kRate));
            const double expected = ExpectedMagnitude(c, f);
            // Scaling by 1 + expected makes the bound absolute near zero and relative for large
            // shelf gains.
            EXPECT_NEAR(magnitude, expected, 1e-9 * (1.0 + expected))
                << "response " << static_cast<int>(c.response) << " order " << c.order << " at " << f << " Hz";
        }
    }
}

TEST(ButterworthDesigns, OrderIsTruncatedAndKeptWithinTheDesignsRoom)
{
    struct OrderCase
    {
        double value;
        int maxOrder;
        int order;
    };
    // A worked example: 3.99 truncates to 3, 9.0 is held to the maximum of 8, 2.0 within room for
    // 1 becomes 1, and 0.0 rises to 1.
    const OrderCase cases[] = {{2.0, 1, 1}, {2.0, 4, 2}, {3.99, 4, 3}, {8.0, 8, 8}, {9.0, 8, 8}, {0.0, 4, 1}};
    for (const OrderCase& c : cases)
        EXPECT_EQ(Dsp::Butterworth::OrderFromParam(c.value, c.maxOrder), c.order) << c.value << " within " << c.maxOrder;
}

// A design with room for one order keeps to it when handed the default order 2.
TEST(ButterworthDesigns, FirstOrderDesignGivenOrderTwoStaysFirstOrder)
{
    Dsp::Butterworth::Design::LowPass<1> design;
    Dsp::Params params;
    // The params slots are set here as rate, order and corner.
    params[0] = kRate;
    params[1] = 2.0;
    params[2] = kCorner;
    design.setParams(params);
    const double f = 6000.0;
    // The first-order closed form is matched, not the second-order one the parameter asked for.
    EXPECT_NEAR(std::abs(CascadeResponse(design.stages.data(), design.numStages, 2.0 * kPi * f / kRate)),
                ButterworthLowPass(Warped(f, kCorner, kRate), 1), 1e-12);
}

} // namespace
