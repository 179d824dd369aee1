#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The host's context object handed to initialize: tells the plug-in which
// host it runs in.
class IHostApplication : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000070);

    virtual tresult getName(String128 name) = 0;

protected:
    ~IHostApplication() = default;
};

} // namespace vst3
