#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// Called by the host's run loop on its main thread each time a registered
// interval has passed.
class ITimerHandler : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000080);

    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};

// The host's main-thread loop, which a plug-in obtains from the context
// passed to initialize. A handler is called every `milliseconds` from its
// registration until it is unregistered; registering it again changes its
// interval. The plug-in unregisters its handlers before it goes away.
class IRunLoop : public FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000081);

    virtual tresult registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

} // namespace vst3
