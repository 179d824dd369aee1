#pragma once

#include "dsp/dspold/DspOldCascadeFilter.h"
#include "dsp/dspold/DspOldLayout.h"
#include "dsp/dspold/DspOldSpec.h"

namespace DspOld {

// A filter designed from poles and zeros: the cascade and histories it
// processes with, and the digital layout its stages are realised from.
class PoleFilter : public CascadeFilter, public virtual Layout {
public:
    // Designs the prototype, transforms it and realises the stages; the
    // histories are left as they are, so a filter can be redesigned while
    // audio runs.
    virtual void Setup(const Spec& spec) = 0;

protected:
    // Never owned or deleted through this interface.
    ~PoleFilter() = default;
};

} // namespace DspOld
