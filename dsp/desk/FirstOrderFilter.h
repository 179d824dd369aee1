#pragma once

// One-pole section of the desk channel: y = b0 x + b1 x[-1] + a1 y[-1]. The
// pole sits at e^(-2 pi fc / rate), with fc / rate formed in single precision
// as the desk has always done. Redesigning keeps the history. A plain value,
// so a caller can hold a copy in a local (and so in registers) over a block.
class FirstOrderFilter
{
public:
    // DC-blocking high-pass with unity gain at half the rate.
    void SetHighPass(double cutoffHz, int rate);
    // Low-pass with unity gain at DC.
    void SetLowPass(double cutoffHz, int rate);

    // Restarts from silence; the design stays.
    void ClearHistory()
    {
        x1 = 0.0;
        y1 = 0.0;
    }

    // Filters one sample.
    double Step(double input)
    {
        const double x = input + kDenormalOffset;
        const double y = (b0 * x + b1 * x1) + a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

private:
    friend class FirstOrderFilterPair;

    // Keeps the state out of the subnormal range on silence.
    static constexpr double kDenormalOffset = 1e-23;

    static double PoleFor(double cutoffHz, int rate);

    double y1 = 0.0;
    double x1 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
};
