#include "platform/iplug/ScopedFlushDenormals.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace iplug {
namespace {

#if defined(__SSE2__)
// MXCSR: flush to zero (bit 15) and denormals are zero (bit 6).
constexpr unsigned kFlushBits = 0x8040;

std::uint64_t ReadMode()
{
    return _mm_getcsr();
}

void WriteMode(std::uint64_t mode)
{
    _mm_setcsr(static_cast<unsigned>(mode));
}
#elif defined(__aarch64__)
// FPCR: flush to zero (bit 24), which covers operands and results.
constexpr std::uint64_t kFlushBits = 1ull << 24;

std::uint64_t ReadMode()
{
    std::uint64_t mode = 0;
    asm volatile("mrs %0, fpcr" : "=r"(mode));
    return mode;
}

void WriteMode(std::uint64_t mode)
{
    asm volatile("msr fpcr, %0" : : "r"(mode));
}
#else
constexpr std::uint64_t kFlushBits = 0;

std::uint64_t ReadMode()
{
    return 0;
}

void WriteMode(std::uint64_t) {}
#endif

} // namespace

ScopedFlushDenormals::ScopedFlushDenormals() : savedMode(ReadMode())
{
    WriteMode(savedMode | kFlushBits);
}

ScopedFlushDenormals::~ScopedFlushDenormals()
{
    WriteMode(savedMode);
}

} // namespace iplug
