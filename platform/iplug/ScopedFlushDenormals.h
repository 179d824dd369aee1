#pragma once

#include <cstdint>

namespace iplug {

// While it lives, the calling thread flushes subnormal results to zero and
// reads subnormal operands as zero, so filters decaying towards silence never
// take the slow path of subnormal arithmetic. The thread's previous
// floating-point mode, whatever the host set, comes back on destruction.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals();
    ~ScopedFlushDenormals();
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    std::uint64_t savedMode;
};

} // namespace iplug
