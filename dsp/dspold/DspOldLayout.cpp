/*
 * Turns a layout's poles and zeros into second-order cascade stages. Realize resets the used
 * stages, folds real roots into stage 0 and gives conjugate pairs to stages from the last
 * backwards. It then scales stage 0's numerator using the response at normalW.
 */
#include "dsp/dspold/DspOldLayout.h"

#include <algorithm>
#include <cmath>

namespace DspOld {

namespace {

// Roots closer to the real axis than this are treated as real, so that the
// rounding residue of a prototype's real pole does not make it a pair.
constexpr double kRealRootThreshold = 1e-6;

bool IsReal(std::complex<double> root)
{
    return root.imag() == 0.0 || std::fabs(root.imag()) < kRealRootThreshold;
}

int RootsInUse(const RootSet& roots)
{
    // A count outside 0 to capacity is clamped, so a negative count means no roots.
    return std::clamp(roots.count, 0, roots.capacity);
}

void MovePolesToStage(Stage& from, Stage& to)
{
    to.fb1 = from.fb1;
    to.fb2 = from.fb2;
    from.fb1 = 0.0;
    from.fb2 = 0.0;
}

void MoveZerosToStage(Stage& from, Stage& to)
{
    to.ff0 = from.ff0;
    to.ff1 = from.ff1;
    to.ff2 = from.ff2;
    from.ff0 = 1.0;
    from.ff1 = 0.0;
    from.ff2 = 0.0;
}

} // namespace

void Layout::Realize(Cascade& cascade) const
{
    const int numPoles = RootsInUse(*poles);
    const int numZeros = RootsInUse(*zeros);
    // Never beyond the cascade's storage, should a layout hold more roots.
    const int numStages = std::min(std::max((numPoles + 1) / 2, (numZeros + 1) / 2), cascade.maxStages);
    cascade.numStages = numStages;
    if (numStages == 0)
        return;

    Stage* stages = cascade.stages;
    for (int i = 0; i < numStages; ++i) {
        Stage& stage = stages[i];
        stage.fb1 = stage.fb2 = 0.0;
        stage.ff0 = 1.0;
        stage.ff1 = stage.ff2 = 0.0;
    }
    Stage& first = stages[0];

    int j = 0;
    for (int i = 0; i < numPoles; ++i) {
        const std::complex<double> pole = poles->values[i];
        if (IsReal(pole)) {
            const double fb1 = first.fb1;
            // Multiplies stage 0's denominator by 1 - p z^-1 while it holds at most one pole: fb1
            // gains p and fb2 becomes -fb1 p.
            first.fb2 = -fb1 * pole.real();
            first.fb1 = fb1 + pole.real();
            const int last = numStages - 1 - j;
            // With two real poles in stage 0, the pair moves to the last free stage and stage 0
            // empties for the next one.
            if (first.fb2 != 0.0 && last > 0) {
                MovePolesToStage(first, stages[last]);
                ++j;
            }
        } else if (pole.imag() > 0.0) {
            const int last = numStages - 1 - j;
            if (last >= 0) {
                // A pair p, p* gives 1 - 2Re(p) z^-1 + |p|^2 z^-2; for p = 0.5 + 0.5i, fb1 = 1 and
                // fb2 = -0.5.
                stages[last].fb1 = 2.0 * pole.real();
                stages[last].fb2 = -(pole.real() * pole.real() + pole.imag() * pole.imag());
            }
            ++j;
        }
    }

    int k = 0;
    for (int i = 0; i < numZeros; ++i) {
        const std::complex<double> zero = zeros->values[i];
        if (IsReal(zero)) {
            const double ff0 = first.ff0;
            const double ff1 = first.ff1;
            // Multiplies stage 0's numerator by z^-1 - d: ff0 becomes -d ff0, ff1 becomes ff0 - d
            // ff1, and ff2 takes the old ff1.
            first.ff2 = ff1;
            first.ff1 = ff0 - zero.real() * ff1;
            first.ff0 = -zero.real() * ff0;
            const int last = numStages - 1 - k;
            if (ff1 != 0.0 && last > 0) {
                MoveZerosToStage(first, stages[last]);
                ++k;
            }
        } else if (zero.imag() > 0.0) {
            const int last = numStages - 1 - k;
            if (last >= 0) {
                stages[last].ff0 = zero.real() * zero.real() + zero.imag() * zero.imag();
                stages[last].ff1 = -2.0 * zero.real();
                stages[last].ff2 = 1.0;
            }
            ++k;
        }
    }

    const std::complex<double> response = cascade.Response(normalW);
    // A response magnitude of 4 with normalGain 1 scales stage 0's numerator by 0.25.
    const double scale = normalGain / std::hypot(response.real(), response.imag());
    first.ff0 *= scale;
    first.ff1 *= scale;
    first.ff2 *= scale;
}

} // namespace DspOld
