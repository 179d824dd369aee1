#pragma once

#include <cstddef>

#include "platform/vst3/ClassId.h"
#include "platform/vst3/Types.h"

namespace vst3 {

// The root of every interface: reference counting and the query for another
// interface of the same object. A successful query adds one reference.
class FUnknown
{
public:
    static constexpr TUID iid = MakeClassId(0x5642A8E0, 0x2B3F4C61, 0x8E0D13F7, 0x00000001);

    virtual tresult queryInterface(const TUID& interfaceId, void** object) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

protected:
    ~FUnknown() = default;
};

// Answers a query for FUnknown or any of the listed interfaces of `self`.
// FUnknown is reached through the first listed interface, so every query for
// it yields the same pointer.
template <typename First, typename... Rest, typename Self>
tresult QueryInterfaceOf(Self* self, const TUID& interfaceId, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    void* found = nullptr;
    if (interfaceId == FUnknown::iid)
    {
        found = static_cast<FUnknown*>(static_cast<First*>(self));
    }
    else if (interfaceId == First::iid)
    {
        found = static_cast<First*>(self);
    }
    else
    {
        const TUID ids[] = {Rest::iid..., FUnknown::iid};
        void* const pointers[] = {static_cast<Rest*>(self)..., nullptr};
        for (size_t i = 0; i < sizeof...(Rest); ++i)
        {
            if (interfaceId == ids[i])
                found = pointers[i];
        }
    }
    *object = found;
    if (found == nullptr)
        return kNoInterface;
    self->addRef();
    return kResultOk;
}

} // namespace vst3
