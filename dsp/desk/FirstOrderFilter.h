#pragma once

// One-pole section of the desk channel: y = b0 x + b1 x[-1] + a1 y[-1]. The
// pole sits at e^(-2 pi fc / rate), with fc / rate formed in single precision
// as the desk has always done. Redesigning keeps the history. The filter is
// stepped through FirstOrderFilterLanes, which holds it in registers over a
// block.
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

private:
    template <int Lanes>
    friend class FirstOrderFilterLanes;

    // Keeps the state out of the subnormal range on silence.
    static constexpr double kDenormalOffset = 1e-23;

    static double PoleFor(double cutoffHz, int rate);

    double y1 = 0.0;
    double x1 = 0.0;
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
};
