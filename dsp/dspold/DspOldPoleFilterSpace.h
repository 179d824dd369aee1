#pragma once

#include "dsp/dspold/DspOldCascadeSpace.h"
#include "dsp/dspold/DspOldLayoutSpace.h"
#include "dsp/dspold/DspOldPoleFilter.h"

namespace DspOld {

// Storage for a pole filter of up to `Order` poles over `Channels` interleaved
// channels: the analog prototype's roots, the digital roots, the stages and
// the histories all live inside the object.
template <class Proto, class Type, int Order, int Channels>
class PoleFilterSpace : public PoleFilter, public LayoutSpace<Order>, public CascadeSpace<Order> {
public:
    PoleFilterSpace()
    {
        numChannels = Channels;
        history = historyStorage;
    }

    void Setup(const Spec& spec) override
    {
        prototype.Design(spec);
        transform.Transform(spec, *this, prototype);
        Realize(*this);
    }

private:
    // The analog layout, with root storage apart from the digital one.
    template <class P, int N>
    class PrototypeSpace : public P, public LayoutSpace<N> {
    };

    PrototypeSpace<Proto, Order> prototype;
    [[no_unique_address]] Type transform;
    double historyStorage[Channels * CascadeSpace<Order>::kStages * 4] = {};
};

} // namespace DspOld
