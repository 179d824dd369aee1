#pragma once

#include <atomic>

#include "platform/vst3/Types.h"

namespace vst3 {

// The reference count of an object behind FUnknown: starts at one for the
// creator; Release answers the count left, and the owner deletes itself at 0.
class RefCount
{
public:
    uint32 AddRef() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32 Release() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32> count{1};
};

} // namespace vst3
