#pragma once

#include <concepts>

#include "dsp/dspold/DspOldDoublePair.h"
#include "dsp/dspold/DspOldStage.h"

namespace DspOld {

// Added to every intermediate value so that silence settles far above the
// subnormal range instead of decaying into it.
inline constexpr double kDenormalOffset = 1e-25;

// The Direct Form II recursion of one stage, with its coefficients and its
// history (w1, w2) copied into locals while a block runs so that they stay in
// registers. `Value` is double for one channel, or DoublePair for the same
// stage position of two channels at once.
template <class Value>
class StageRecursion {
public:
    StageRecursion() = default;

    StageRecursion(const Stage& stage, const double* history) requires std::same_as<Value, double>
        : fb1(stage.fb1), fb2(stage.fb2), ff0(stage.ff0), ff1(stage.ff1), ff2(stage.ff2),
          w1(history[0]), w2(history[1])
    {
    }

    StageRecursion(const Stage& first, const double* firstHistory, const Stage& second, const double* secondHistory)
        requires std::same_as<Value, DoublePair>
        : fb1(first.fb1, second.fb1), fb2(first.fb2, second.fb2), ff0(first.ff0, second.ff0),
          ff1(first.ff1, second.ff1), ff2(first.ff2, second.ff2),
          w1(firstHistory[0], secondHistory[0]), w2(firstHistory[1], secondHistory[1])
    {
    }

    // Filters one sample; the additions are made in exactly this order.
    Value Step(Value x)
    {
        const Value w0 = ((x + fb1 * w1) + fb2 * w2) + Value(kDenormalOffset);
        const Value y = (ff0 * w0 + ff1 * w1) + ff2 * w2;
        w2 = w1;
        w1 = w0;
        return y;
    }

    void Store(double* history) const requires std::same_as<Value, double>
    {
        history[0] = w1;
        history[1] = w2;
    }

    void Store(double* firstHistory, double* secondHistory) const requires std::same_as<Value, DoublePair>
    {
        firstHistory[0] = w1.First();
        firstHistory[1] = w2.First();
        secondHistory[0] = w1.Second();
        secondHistory[1] = w2.Second();
    }

private:
    Value fb1;
    Value fb2;
    Value ff0;
    Value ff1;
    Value ff2;
    Value w1;
    Value w2;
};

} // namespace DspOld
