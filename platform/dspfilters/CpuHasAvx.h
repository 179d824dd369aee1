#pragma once

#if defined(__x86_64__) || defined(__i386__)

namespace Dsp {

// Whether the processor runs AVX, asked once: the paths compiled for it are
// taken only then.
inline bool CpuHasAvx()
{
    static const bool hasAvx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return hasAvx;
}

} // namespace Dsp

#endif
