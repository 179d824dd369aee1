#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "dsp/dspold/DspOldCascadeFilter.h"
#include "tests/FilterClosedForms.h"
#include "tests/TestSignals.h"
#include "tests/dsp/SameBits.h"

namespace DspOldTest {

// Frequency response at `normFreq` cycles per sample measured from what the
// filter does to an impulse (one channel), independent of Cascade::Response.
inline std::complex<double> MeasuredResponse(DspOld::CascadeFilter& filter, double normFreq, size_t length = 16384)
{
    std::vector<double> response = test_signals::UnitImpulse(length);
    filter.Process(length, response.data(), 0);
    return test_signals::Transform(response, normFreq);
}

// Magnitude of the cookbook's analog high shelf at `ratio` times its centre.
inline double AnalogHighShelf(double ratio, double slope, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0);
    return std::abs(FilterClosedForms::RbjHighShelf(ratio, a, FilterClosedForms::ShelfQ(a, slope)));
}

// One stage of a one-channel filter as the plain Direct Form II recursion,
// written out here with the operations in their documented order.
struct ReferenceStage {
    double fb1;
    double fb2;
    double ff0;
    double ff1;
    double ff2;
    double w1;
    double w2;

    double Step(double x)
    {
        const double w0 = ((x + fb1 * w1) + fb2 * w2) + 1e-25;
        const double y = (ff0 * w0 + ff1 * w1) + ff2 * w2;
        w2 = w1;
        w1 = w0;
        return y;
    }
};

// The stages of a one-channel filter with their current histories (history
// block s holds w1, w2 of stage s).
inline std::vector<ReferenceStage> ReferenceStages(const DspOld::CascadeFilter& filter)
{
    std::vector<ReferenceStage> stages;
    for (int s = 0; s < filter.numStages; ++s) {
        const DspOld::Stage& stage = filter.stages[s];
        const double* block = filter.history + 4 * s;
        stages.push_back({stage.fb1, stage.fb2, stage.ff0, stage.ff1, stage.ff2, block[0], block[1]});
    }
    return stages;
}

// Runs a block through the stages, all stages per sample.
inline void ReferenceProcess(std::vector<ReferenceStage>& stages, double* samples, size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        for (ReferenceStage& stage : stages)
            samples[i] = stage.Step(samples[i]);
    }
}

using dsp_test::SameBits;

} // namespace DspOldTest
