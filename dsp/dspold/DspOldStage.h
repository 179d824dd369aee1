#pragma once

namespace DspOld {

// One second-order section:
//   H(z) = (ff0 + ff1 z^-1 + ff2 z^-2) / (1 - fb1 z^-1 - fb2 z^-2)
// The feedback coefficients carry the sign the recursion adds them with,
// so fb1 = -a1/a0 and fb2 = -a2/a0 in cookbook terms.
struct Stage {
    double fb1;
    double fb2;
    double ff0;
    double ff1;
    double ff2;
    // Coefficients the two-channel path glides through, in the order above.
    double ramp[5];
};

} // namespace DspOld
