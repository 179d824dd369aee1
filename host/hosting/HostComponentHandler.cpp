/*
 * Answers queries for the handler's own interface and passes restart flags to the host's callback,
 * reporting success each time.
 */
#include "host/hosting/HostComponentHandler.h"

vst3::tresult HostComponentHandler::queryInterface(const vst3::TUID& interfaceId, void** object)
{
    return vst3::QueryInterfaceOf<vst3::IComponentHandler>(this, interfaceId, object);
}

vst3::tresult HostComponentHandler::restartComponent(vst3::int32 flags)
{
    onRestart(flags);
    return vst3::kResultOk;
}
