#pragma once

#include "dsp/dspold/DspOldPrototype.h"
#include "dsp/dspold/DspOldSpec.h"

namespace DspOld {

// Analog Butterworth prototype: poles on (just inside) the unit circle of the
// left half-plane, all zeros at infinity, unit gain at DC.
class Butter : public Prototype {
public:
    // Writes the prototype of spec.order; no other field of Spec is read.
    // The order is limited to the room in the root sets.
    void Design(const Spec& spec);
};

} // namespace DspOld
