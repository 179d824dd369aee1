#pragma once

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace Dsp {

// Whether the processor runs AVX and the system saves its registers, asked
// once: the paths compiled for it are taken only then.
inline bool CpuHasAvx()
{
    static const bool hasAvx = [] {
#if defined(_MSC_VER)
        int info[4];
        __cpuid(info, 1);
        const bool avx = (info[2] & (1 << 28)) != 0;
        const bool systemSavesYmm = (info[2] & (1 << 27)) != 0 && (_xgetbv(0) & 6) == 6;
        return avx && systemSavesYmm;
#else
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
#endif
    }();
    return hasAvx;
}

} // namespace Dsp

#endif
