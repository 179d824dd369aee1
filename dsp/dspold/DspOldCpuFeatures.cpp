#include "dsp/dspold/DspOldCpuFeatures.h"

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#define DSPOLD_CPUID_MSVC 1
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define DSPOLD_CPUID_GNU 1
#endif

namespace DspOld {

bool HasSse3 = false;

namespace {

// Leaf 1, ECX bit 0.
constexpr unsigned kSse3Bit = 1u << 0;

// Returns false when the leaf is not available.
bool ReadCpuid(unsigned leaf, unsigned regs[4])
{
#if defined(DSPOLD_CPUID_MSVC)
    int info[4];
    __cpuid(info, static_cast<int>(leaf));
    for (int i = 0; i < 4; ++i)
        regs[i] = static_cast<unsigned>(info[i]);
    return true;
#elif defined(DSPOLD_CPUID_GNU)
    return __get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3]) != 0;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

struct CpuFeatureDetection {
    CpuFeatureDetection() { DetectCpuFeatures(); }
};

const CpuFeatureDetection detectAtLoad;

} // namespace

void DetectCpuFeatures()
{
    HasSse3 = false;
    unsigned regs[4] = {}; // eax, ebx, ecx, edx
    if (!ReadCpuid(0, regs) || regs[0] < 1)
        return;
    if (ReadCpuid(1, regs))
        HasSse3 = (regs[2] & kSse3Bit) != 0;
}

} // namespace DspOld
