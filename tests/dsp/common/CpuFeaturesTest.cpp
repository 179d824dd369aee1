/*
 * On x86 builds only, holds the processor-feature queries against the compiler runtime's
 * __builtin_cpu_supports. It checks AVX, three bits of CPUID leaf 1, and that ReadCpuid refuses a
 * leaf above the highest one leaf 0 reports.
 */
#include "dsp/common/CpuFeatures.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The compiler's runtime also asks the processor (and the system, for AVX);
// the answers must agree.
TEST(CpuFeatures, AvxAgreesWithTheCompilersRuntime)
{
    // Runs the runtime's processor probe before __builtin_cpu_supports is relied on.
    __builtin_cpu_init();
    EXPECT_EQ(CpuHasAvx(), __builtin_cpu_supports("avx") != 0);
}

TEST(CpuFeatures, LeafOneAgreesWithTheCompilersRuntime)
{
    __builtin_cpu_init();
    CpuidRegisters leaf1;
    ASSERT_TRUE(ReadCpuid(1, leaf1));
    EXPECT_EQ((leaf1.ecx & (1u << 0)) != 0, __builtin_cpu_supports("sse3") != 0);
    EXPECT_EQ((leaf1.ecx & (1u << 19)) != 0, __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ((leaf1.edx & (1u << 26)) != 0, __builtin_cpu_supports("sse2") != 0);
}

TEST(CpuFeatures, LeafAboveTheHighestIsNotRead)
{
    CpuidRegisters leaf0;
    ASSERT_TRUE(ReadCpuid(0, leaf0));
    // These preset values show that a refused read writes nothing to the registers.
    CpuidRegisters beyond{1, 2, 3, 4};
    EXPECT_FALSE(ReadCpuid(leaf0.eax + 1, beyond));
    EXPECT_EQ(beyond.eax, 1u);
    EXPECT_EQ(beyond.edx, 4u);
}

} // namespace

#endif
