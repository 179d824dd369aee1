#pragma once

#include "dsp/common/CpuFeatures.h"
#include "dsp/oversampling/HalfBandCoefficients.h"

#include <immintrin.h>

#include <array>
#include <cstddef>

// Marks the functions that use 256-bit registers; they only run where
// CpuHasAvx() holds. MSVC compiles AVX intrinsics in any function.
#if defined(_MSC_VER)
#define VELLUMBRA_AVX
#else
#define VELLUMBRA_AVX __attribute__((target("avx")))
#endif

// The two parallel allpass paths of a polyphase half-band stage, each a chain
// of first-order sections (c + z^-1) / (1 + c z^-1) running at the stage's low
// rate. Section k belongs to path k % 2; the arrays keep the two paths
// interleaved so that the sections of one pair run side by side in the lanes
// of one register. Every lane computes c * (u - y) + x in that order, so all
// register layouts give the same results to the bit.
//
// Stage, the up or down stage built on the paths, supplies one step of a
// channel, Step(sections, in, out, i), and of two channels side by side,
// StereoStep(sections, firstIn, firstOut, secondIn, secondOut, i).
template <std::size_t N, typename Stage>
class HalfBandAllpassPaths
{
public:
    // Restarts the stage from silence; the coefficients stay.
    void Clear()
    {
        lastInputs.fill(0.0);
        lastOutputs.fill(0.0);
    }

    // n steps of one channel.
    void Process(const double* in, double* out, int n)
    {
        Sections sections(*this);
        for (int i = 0; i < n; ++i)
            Stage::Step(sections, in, out, i);
        sections.StoreInto(*this);
    }

    // n steps of two channels' stages, with the same results as one Process
    // each: side by side in AVX registers where the processor has them,
    // otherwise as two interleaved chains, which keep the pipeline fuller
    // than one channel after the other.
    static void ProcessPair(Stage& first, const double* firstIn, double* firstOut, Stage& second,
                            const double* secondIn, double* secondOut, int n)
    {
        // Only pairs of sections fill the 256-bit registers.
        if constexpr (N % 2 == 0)
        {
            if (CpuHasAvx())
            {
                ProcessPairAvx(first, firstIn, firstOut, second, secondIn, secondOut, n);
                return;
            }
        }
        Sections a(first);
        Sections b(second);
        for (int i = 0; i < n; ++i)
        {
            Stage::Step(a, firstIn, firstOut, i);
            Stage::Step(b, secondIn, secondOut, i);
        }
        a.StoreInto(first);
        b.StoreInto(second);
    }

protected:
    HalfBandAllpassPaths() : coefficients(HalfBandCoefficientsFor<N>()) {}

    // One channel's stage in SSE2 registers for the length of a block: lane 0
    // runs path 0, lane 1 path 1.
    class Sections
    {
    public:
        explicit Sections(const HalfBandAllpassPaths& stage)
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                c[j] = _mm_loadu_pd(&stage.coefficients[2 * j]);
                x[j] = _mm_loadu_pd(&stage.lastInputs[2 * j]);
                y[j] = _mm_loadu_pd(&stage.lastOutputs[2 * j]);
            }
            if constexpr (kLoneSection)
            {
                c[kPairs] = _mm_load_sd(&stage.coefficients[N - 1]);
                x[kPairs] = _mm_load_sd(&stage.lastInputs[N - 1]);
                y[kPairs] = _mm_load_sd(&stage.lastOutputs[N - 1]);
            }
        }

        void StoreInto(HalfBandAllpassPaths& stage) const
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                _mm_storeu_pd(&stage.lastInputs[2 * j], x[j]);
                _mm_storeu_pd(&stage.lastOutputs[2 * j], y[j]);
            }
            if constexpr (kLoneSection)
            {
                _mm_store_sd(&stage.lastInputs[N - 1], x[kPairs]);
                _mm_store_sd(&stage.lastOutputs[N - 1], y[kPairs]);
            }
        }

        // Runs path 0 on lane 0 of u and path 1 on lane 1; returns the
        // outputs of the last section of each path in the same lanes.
        __m128d Run(__m128d u)
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                const __m128d out = _mm_add_pd(_mm_mul_pd(c[j], _mm_sub_pd(u, y[j])), x[j]);
                x[j] = u;
                y[j] = out;
                u = out;
            }
            if constexpr (kLoneSection)
            {
                // With an odd count path 0 has one section more; the scalar
                // operations pass lane 1 (path 1's output) through unchanged.
                // Products and sums commute exactly, so the order of the
                // operands does not change the result.
                const __m128d out = _mm_add_sd(_mm_mul_sd(_mm_sub_sd(u, y[kPairs]), c[kPairs]), x[kPairs]);
                x[kPairs] = u;
                y[kPairs] = out;
                u = out;
            }
            return u;
        }

    private:
        static constexpr std::size_t kPairs = N / 2;
        static constexpr bool kLoneSection = N % 2 == 1;
        __m128d c[kPairs + kLoneSection];
        __m128d x[kPairs + kLoneSection];
        __m128d y[kPairs + kLoneSection];
    };

    // Two channels' stages in AVX registers for the length of a block: lanes
    // 0 and 1 run the first channel's paths, lanes 2 and 3 the second's.
    class StereoSections
    {
        static_assert(N % 2 == 0, "an odd section count leaves lanes without a section");

    public:
        VELLUMBRA_AVX StereoSections(const HalfBandAllpassPaths& first, const HalfBandAllpassPaths& second)
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                c[j] = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&first.coefficients[2 * j]));
                x[j] = _mm256_loadu2_m128d(&second.lastInputs[2 * j], &first.lastInputs[2 * j]);
                y[j] = _mm256_loadu2_m128d(&second.lastOutputs[2 * j], &first.lastOutputs[2 * j]);
            }
        }

        VELLUMBRA_AVX void StoreInto(HalfBandAllpassPaths& first, HalfBandAllpassPaths& second) const
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                _mm256_storeu2_m128d(&second.lastInputs[2 * j], &first.lastInputs[2 * j], x[j]);
                _mm256_storeu2_m128d(&second.lastOutputs[2 * j], &first.lastOutputs[2 * j], y[j]);
            }
        }

        VELLUMBRA_AVX __m256d Run(__m256d u)
        {
            for (std::size_t j = 0; j < kPairs; ++j)
            {
                const __m256d out = _mm256_add_pd(_mm256_mul_pd(c[j], _mm256_sub_pd(u, y[j])), x[j]);
                x[j] = u;
                y[j] = out;
                u = out;
            }
            return u;
        }

    private:
        static constexpr std::size_t kPairs = N / 2;
        __m256d c[kPairs];
        __m256d x[kPairs];
        __m256d y[kPairs];
    };

private:
    VELLUMBRA_AVX static void ProcessPairAvx(Stage& first, const double* firstIn, double* firstOut, Stage& second,
                                             const double* secondIn, double* secondOut, int n)
    {
        StereoSections sections(first, second);
        for (int i = 0; i < n; ++i)
            Stage::StereoStep(sections, firstIn, firstOut, secondIn, secondOut, i);
        sections.StoreInto(first, second);
    }

    std::array<double, N> coefficients;
    std::array<double, N> lastInputs{};
    std::array<double, N> lastOutputs{};
};
