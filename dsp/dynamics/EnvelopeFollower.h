#pragma once

// One-pole follower with separate rise and fall coefficients, fed with
// non-negative levels. A coefficient of 0 follows its direction instantly;
// closer to 1 means slower.
struct EnvelopeFollower
{
    double value = 0.0;
    double riseCoefficient = 0.0;
    double fallCoefficient = 0.0;

    // Coefficient that brings the follower to within 0.001 (-60 dB) of a
    // constant input after timeMs. Without a usable rate or time it is 0,
    // so the follower tracks its input without smoothing.
    static double SixtyDbCoefficient(int sampleRate, double timeMs);

    double Step(double x)
    {
        const double c = x > value ? riseCoefficient : fallCoefficient;
        value = (1.0 - c) * x + c * value;
        return value;
    }
};
