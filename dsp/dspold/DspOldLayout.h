#pragma once

#include "dsp/dspold/DspOldCascade.h"
#include "dsp/dspold/DspOldRootSet.h"

namespace DspOld {

// A filter described by its poles and zeros, with the gain it must have at
// one frequency. The root storage lives in a LayoutSpace that points
// `poles` and `zeros` at itself, so a layout is never copied or moved.
class Layout {
public:
    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Builds the cascade's stages from the roots: conjugate pairs fill the
    // stages from the last one backwards, a lone real root stays in stage 0,
    // and stage 0, which runs first, is scaled to `normalGain` at `normalW`.
    // A pole p gives the factor 1 - p z^-1, a zero d the factor z^-1 - d.
    void Realize(Cascade& cascade) const;

    RootSet* poles = nullptr;
    RootSet* zeros = nullptr;
    double normalW = 0.0;     // radians per sample
    double normalGain = 1.0;
};

} // namespace DspOld
