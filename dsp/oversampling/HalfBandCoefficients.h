#pragma once

#include <array>

// Allpass coefficients of the polyphase half-band stages, one table per
// stage of the cascade. Even indices belong to path 0, odd ones to path 1.
// Each stage is flat to well within 1e-9 dB below its pass-band edge and
// attenuates its stop band by more than 104 dB (2x), 107 dB (4x), 128 dB (8x)
// and 121 dB (16x); the later stages only need to reject what the earlier
// ones leave, so they get by with fewer sections.
inline constexpr std::array<double, 12> kHalfBandCoefs2x = {
    0.036681502163648017, 0.13654762463195794, 0.27463175937945444, 0.4231386174365671,
    0.5610986978791953,   0.6775400499741618,  0.769741833863227,   0.8398896248496389,
    0.892260818003879,    0.9315419599631839,  0.9620945483780842,  0.9878163707328959,
};

inline constexpr std::array<double, 4> kHalfBandCoefs4x = {
    0.04189399199765617, 0.168903482439952, 0.39056077292116603, 0.7438957482684793,
};

inline constexpr std::array<double, 3> kHalfBandCoefs8x = {
    0.05574868081130205, 0.24305119574153072, 0.646699131192682,
};

inline constexpr std::array<double, 2> kHalfBandCoefs16x = {
    0.10717745346023573, 0.5309143535450456,
};

// The table of the stage with N coefficients.
template <std::size_t N>
constexpr const std::array<double, N>& HalfBandCoefficientsFor()
{
    static_assert(N == 12 || N == 4 || N == 3 || N == 2, "no half-band table of this size");
    if constexpr (N == 12)
        return kHalfBandCoefs2x;
    else if constexpr (N == 4)
        return kHalfBandCoefs4x;
    else if constexpr (N == 3)
        return kHalfBandCoefs8x;
    else
        return kHalfBandCoefs16x;
}
