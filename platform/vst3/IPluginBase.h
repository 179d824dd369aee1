#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The first and last calls a host makes on a created instance.
class IPluginBase : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000020);

    // `context` is the host's own object (may be null).
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

protected:
    ~IPluginBase() = default;
};

} // namespace vst3
