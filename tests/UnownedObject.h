#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Types.h"

// A host-side object of a test, kept alive by the test for as long as the
// plug-in holds it, so references are not counted. The query answers each
// listed interface and FUnknown.
template <typename... Interfaces>
class UnownedObject : public Interfaces...
{
public:
    vst3::tresult queryInterface(const vst3::TUID& interfaceId, void** object) override
    {
        return vst3::QueryInterfaceOf<Interfaces...>(this, interfaceId, object);
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
};
