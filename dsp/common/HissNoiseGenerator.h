#pragma once

#include <cstdint>

// Integer noise behind tape hiss and desk hiss: two 32-bit words stepped by an
// XOR and a wrapping add. The words start from fixed values and are never
// reseeded, so the hiss of a session is the same on every run.
class HissNoiseGenerator
{
public:
    // Adds n values of peak amplitude level (in [-level, level)) to samples and
    // advances the words by n steps.
    void AddHiss(double* samples, int n, double level);

    // The factor that turns a word into a value of peak amplitude level.
    double ValueScale(double level) const { return static_cast<double>(scale) * level; }
    // Advances the words by one step and returns the next value, for a
    // caller that adds the hiss inside its own per-sample loop.
    double NextValue(double valueScale)
    {
        wordA ^= wordB;
        const double value = static_cast<double>(static_cast<std::int32_t>(wordB)) * valueScale;
        wordB += wordA;
        return value;
    }

private:
    float scale = 4.656612873077393e-10f; // 2^-31: one signed word spans [-1, 1)
    std::uint32_t wordA = 0x67452301u;
    std::uint32_t wordB = 0xEFCDAB89u;
};
