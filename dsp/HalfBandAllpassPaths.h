#pragma once

#include "dsp/HalfBandCoefficients.h"

#include <array>
#include <cstddef>

// The two parallel allpass paths of a polyphase half-band stage, each a chain
// of first-order sections (c + z^-1) / (1 + c z^-1) running at the stage's low
// rate. Section k belongs to path k % 2; the arrays keep the two paths
// interleaved so that the sections of one pair are computed side by side.
template <std::size_t N>
class HalfBandAllpassPaths
{
public:
    // Restarts the stage from silence; the coefficients stay.
    void Clear()
    {
        lastInputs.fill(0.0);
        lastOutputs.fill(0.0);
    }

protected:
    HalfBandAllpassPaths() : coefficients(HalfBandCoefficientsFor<N>()) {}

    // A local copy of the stage that the compiler keeps in registers for a
    // whole block; Store writes it back.
    struct Sections
    {
        std::array<double, N> c;
        std::array<double, N> x;
        std::array<double, N> y;

        // Runs path 0 on in0 and path 1 on in1; returns the outputs of the
        // last section of each path.
        void Run(double in0, double in1, double& out0, double& out1)
        {
            for (std::size_t k = 0; k < N; k += 2)
            {
                in0 = Section(k, in0);
                if (k + 1 < N)
                    in1 = Section(k + 1, in1);
            }
            out0 = in0;
            out1 = in1;
        }

        double Section(std::size_t k, double u)
        {
            const double out = c[k] * (u - y[k]) + x[k];
            x[k] = u;
            y[k] = out;
            return out;
        }
    };

    Sections Load() const { return {coefficients, lastInputs, lastOutputs}; }

    void Store(const Sections& sections)
    {
        lastInputs = sections.x;
        lastOutputs = sections.y;
    }

private:
    std::array<double, N> coefficients;
    std::array<double, N> lastInputs{};
    std::array<double, N> lastOutputs{};
};
