#pragma once

// Closed-form magnitudes and measurement helpers shared by the tape and desk
// tests. The closed forms are the analogue prototypes mapped by the prewarped
// bilinear transform, evaluated here independently of the filter code.

#include "tests/FilterClosedForms.h"
#include "tests/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace tape_test
{
using test_signals::MagnitudeAt;

enum class StageKind
{
    RbjHighPass,
    Peak,
    ButterLowPass,
    ButterHighPass,
};

struct StageCase
{
    StageKind kind;
    double hz;
    double gainDb; // peaks only
    double qOrOrder;
};

// The prewarp K = tan(pi x) of a stage at x = hz / fs; beyond x = 0.4 the
// stage is prewarped at 0.4 instead, K = tan(0.4 pi) x / 0.4, up to x = 1.5.
inline double StagePrewarp(double hz, double fs)
{
    const double x = hz / fs;
    if (x <= 0.4)
        return std::tan(kPi * x);
    return std::tan(kPi * 0.4) * std::min(x, 1.5) / 0.4;
}

// |H| of a stage's analogue prototype at w, the frequency over the stage's.
inline double PrototypeMagnitude(const StageCase& stage, double w)
{
    using namespace FilterClosedForms;
    switch (stage.kind)
    {
    case StageKind::RbjHighPass:
        return std::abs(RbjHighPass(w, stage.qOrOrder));
    case StageKind::Peak:
        return std::abs(RbjBell(w, std::pow(10.0, stage.gainDb / 40.0), stage.qOrOrder));
    case StageKind::ButterLowPass:
        return ButterworthLowPass(w, static_cast<int>(stage.qOrOrder));
    case StageKind::ButterHighPass:
        return ButterworthHighPass(w, static_cast<int>(stage.qOrOrder));
    }
    return 0.0;
}

// |H| of the stage as designed at fs: its prototype seen through the
// bilinear transform.
inline double StageMagnitude(const StageCase& stage, double f, double fs)
{
    return PrototypeMagnitude(stage, std::tan(kPi * f / fs) / StagePrewarp(stage.hz, fs));
}

// The stages of the tape model for "Tape Type" (0, 1, 2: types I, II, IV)
// and "Tape Speed", in the order they run.
inline const std::vector<StageCase>& ModelStages(int type, bool highSpeed)
{
    using enum StageKind;
    static const std::vector<StageCase> stages[3][2] = {
        {{{RbjHighPass, 30, 0, 0.7}, {Peak, 61, 3.2, 1.5}, {Peak, 250, 2, 0.2}, {ButterLowPass, 5000, 0, 1},
          {ButterLowPass, 12000, 0, 4}},
         {{RbjHighPass, 20, 0, 0.7}, {Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {ButterLowPass, 5100, 0, 1}}},
        {{{ButterHighPass, 40, 0, 1}, {Peak, 61, 3.2, 1.5}, {Peak, 8000, 4, 0.7}, {ButterLowPass, 10000, 0, 2}},
         {{Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {Peak, 12000, 1, 0.7}}},
        {{{ButterHighPass, 40, 0, 1}, {Peak, 61, 3.2, 1.5}, {Peak, 8000, 6, 1.0}, {ButterLowPass, 11000, 0, 2}},
         {{Peak, 33, 2, 0.7}, {Peak, 125, 1.2, 1.5}, {Peak, 12000, 1, 0.7}}},
    };
    return stages[type][highSpeed ? 1 : 0];
}

// The hiss level each tape model designs.
inline double ModelHissLevel(int type, bool highSpeed)
{
    constexpr double levels[3][2] = {{0.00158489, 0.00158489}, {0.00158489, 0.00562341}, {0.01, 0.01}};
    return levels[type][highSpeed ? 1 : 0];
}

// |H| of the stages one after the other at f, running at fs.
inline double ModelMagnitude(const std::vector<StageCase>& stages, double f, double fs)
{
    double magnitude = 1.0;
    for (const StageCase& stage : stages)
        magnitude *= StageMagnitude(stage, f, fs);
    return magnitude;
}
} // namespace tape_test
