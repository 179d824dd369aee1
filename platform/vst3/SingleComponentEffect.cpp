/*
 * Keeps the host's component handler: setting one adds a reference and releases any previous
 * handler, and terminate drops it.
 */
#include "platform/vst3/SingleComponentEffect.h"

namespace vst3 {

tresult SingleComponentEffect::initialize(FUnknown*)
{
    return kResultOk;
}

tresult SingleComponentEffect::terminate()
{
    componentHandler = {};
    return kResultOk;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    componentHandler = IPtr<IComponentHandler>::Share(handler);
    return kResultOk;
}

} // namespace vst3
