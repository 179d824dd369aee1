/*
 * Reports whether AVX can be used. It checks the processor's bits in CPUID leaf 1, then reads XCR0
 * through XGETBV to confirm the system saves the SSE and YMM register state. Builds for other
 * architectures report no leaves and no AVX.
 */
#include "dsp/common/CpuFeatures.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#define VELLUMBRA_CPUID_MSVC 1
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VELLUMBRA_CPUID_GNU 1
#endif

namespace {

// Leaf 1, ECX.
constexpr std::uint32_t kOsSavesExtendedStateBit = 1u << 27;
constexpr std::uint32_t kAvxBit = 1u << 28;
// XCR0: the system saves the SSE (bit 1) and the upper YMM (bit 2) state.
constexpr std::uint64_t kSseAndYmmState = 6;

#if defined(VELLUMBRA_CPUID_MSVC) || defined(VELLUMBRA_CPUID_GNU)
// Only valid where leaf 1 reports the system's extended state support.
std::uint64_t ReadXcr0()
{
#if defined(VELLUMBRA_CPUID_MSVC)
    return _xgetbv(0);
#else
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // ECX selects XCR0, and the 64-bit value comes back split over EDX:EAX.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
#endif
}
#endif

} // namespace

bool ReadCpuid(std::uint32_t leaf, CpuidRegisters& registers)
{
#if defined(VELLUMBRA_CPUID_MSVC)
    int info[4];
    __cpuid(info, 0);
    // Leaf 0 returns the highest supported leaf in EAX, so any higher leaf is refused instead of
    // read.
    if (static_cast<std::uint32_t>(info[0]) < leaf)
        return false;
    __cpuid(info, static_cast<int>(leaf));
    registers = {static_cast<std::uint32_t>(info[0]), static_cast<std::uint32_t>(info[1]),
                 static_cast<std::uint32_t>(info[2]), static_cast<std::uint32_t>(info[3])};
    return true;
#elif defined(VELLUMBRA_CPUID_GNU)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid checks the maximum leaf itself and returns 0 for an unsupported one.
    if (__get_cpuid(leaf, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    registers = {eax, ebx, ecx, edx};
    return true;
#else
    (void)leaf;
    (void)registers;
    return false;
#endif
}

bool CpuDetectAvx()
{
#if defined(VELLUMBRA_CPUID_MSVC) || defined(VELLUMBRA_CPUID_GNU)
    CpuidRegisters leaf1;
    if (!ReadCpuid(1, leaf1))
        return false;
    // Short-circuiting on both bits means XGETBV is only executed when leaf 1 says the system
    // supports it.
    if ((leaf1.ecx & kAvxBit) == 0 || (leaf1.ecx & kOsSavesExtendedStateBit) == 0)
        return false;
    // Both state bits must be set; either one alone gives false.
    return (ReadXcr0() & kSseAndYmmState) == kSseAndYmmState;
#else
    return false;
#endif
}
