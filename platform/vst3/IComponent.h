#pragma once

#include "platform/vst3/IBStream.h"
#include "platform/vst3/IPluginBase.h"

namespace vst3 {

// The processing side's life and state.
class IComponent : public IPluginBase
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000021);

    // Switches the component on before processing and off afterwards.
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

} // namespace vst3
