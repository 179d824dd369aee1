#include "platform/vst3/SingleComponentEffect.h"

namespace vst3 {

tresult SingleComponentEffect::queryInterface(const TUID& interfaceId, void** object)
{
    return QueryInterfaceOf<IComponent, IPluginBase, IAudioProcessor, IEditController>(this, interfaceId,
                                                                                       object);
}

uint32 SingleComponentEffect::addRef()
{
    return references.AddRef();
}

uint32 SingleComponentEffect::release()
{
    const uint32 left = references.Release();
    if (left == 0)
        delete this;
    return left;
}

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
