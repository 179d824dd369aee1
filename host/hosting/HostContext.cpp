/*
 * Serves the plug-in's interface queries: the run loop's interface is answered by the loop itself
 * when one was given, and everything else by the host application.
 */
#include "host/hosting/HostContext.h"

#include "platform/vst3/Utf16.h"

vst3::tresult HostContext::queryInterface(const vst3::TUID& interfaceId, void** object)
{
    if (runLoop != nullptr && interfaceId == vst3::IRunLoop::iid)
        return runLoop->queryInterface(interfaceId, object);
    return vst3::QueryInterfaceOf<vst3::IHostApplication>(this, interfaceId, object);
}

vst3::tresult HostContext::getName(vst3::String128 name)
{
    // The fixed host name is copied into the plug-in's buffer.
    vst3::CopyToString128(kName, name);
    return vst3::kResultOk;
}
