#pragma once

#include <type_traits>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/RefCount.h"
#include "platform/vst3/Types.h"

namespace vst3 {

namespace detail {
// Stands in for a listed interface that another listed one already extends:
// that one reaches it, and deriving from it again would duplicate it.
template <typename Interface> struct ReachedThroughAnother
{
};

template <typename Interface, typename... Listed>
using DirectInterface =
    std::conditional_t<((std::is_base_of_v<Interface, Listed> && !std::is_same_v<Interface, Listed>) || ...),
                       ReachedThroughAnother<Interface>, Interface>;
} // namespace detail

// FUnknown for a reference-counted object offering `Interfaces`: the count
// starts at one for the creator and the object deletes itself when the last
// reference goes; the query answers each listed interface and FUnknown.
// List interfaces another listed one extends too (e.g. IComponent and
// IPluginBase) to have them answered.
template <typename... Interfaces>
class FObject : public detail::DirectInterface<Interfaces, Interfaces...>...
{
public:
    tresult queryInterface(const TUID& interfaceId, void** object) override
    {
        return QueryInterfaceOf<Interfaces...>(this, interfaceId, object);
    }
    uint32 addRef() override { return references.AddRef(); }
    uint32 release() override
    {
        const uint32 left = references.Release();
        if (left == 0)
            delete this;
        return left;
    }

protected:
    FObject() = default;
    virtual ~FObject() = default;

private:
    RefCount references;
};

} // namespace vst3
