#pragma once

namespace iplug {

// What a format entry knows about the host when it creates an instance; the
// VST2 entry passes the host's callback, the other formats a default record.
struct InstanceInfo
{
    void* hostCallback = nullptr;
};

} // namespace iplug
