/*
 * Sets the SSE3 flag from CPUID during static initialisation, through a file-local object whose
 * constructor calls DetectCpuFeatures.
 */
#include "dsp/dspold/DspOldCpuFeatures.h"

#include "dsp/common/CpuFeatures.h"

#include <cstdint>

namespace DspOld {

bool HasSse3 = false;

namespace {

// Leaf 1, ECX bit 0.
constexpr std::uint32_t kSse3Bit = 1u << 0;

struct CpuFeatureDetection {
    CpuFeatureDetection() { DetectCpuFeatures(); }
};

const CpuFeatureDetection detectAtLoad;

} // namespace

void DetectCpuFeatures()
{
    HasSse3 = false;
    CpuidRegisters regs;
    // Leaf 1 is read only when leaf 0 reports it exists. A failed read leaves the flag false.
    if (!ReadCpuid(0, regs) || regs.eax < 1)
        return;
    if (ReadCpuid(1, regs))
        HasSse3 = (regs.ecx & kSse3Bit) != 0;
}

} // namespace DspOld
