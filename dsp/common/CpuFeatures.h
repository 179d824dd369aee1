#pragma once

#include <cstdint>

// The one place that asks the processor what it offers. Only x86 processors
// are asked; elsewhere no leaf can be read and every feature is absent.

// What cpuid returns for one standard leaf.
struct CpuidRegisters
{
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// Fills registers from the leaf; false, leaving them alone, when the
// processor has no such leaf.
bool ReadCpuid(std::uint32_t leaf, CpuidRegisters& registers);

// Whether the processor runs AVX and the system saves its registers (the
// upper halves of the YMM registers) on a task switch. Paths compiled for
// AVX are taken only then.
bool CpuDetectAvx();

// CpuDetectAvx, asked once.
inline bool CpuHasAvx()
{
    static const bool hasAvx = CpuDetectAvx();
    return hasAvx;
}
