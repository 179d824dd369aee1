#pragma once

#include <cstdint>

namespace hiss_test {

// The hiss sequence every hiss source draws from: word a ^= b, out b, b += a,
// the word read as a signed 32-bit value scaled to `level` at full scale.
class HissSequence
{
public:
    double Next(double level)
    {
        a ^= b;
        const double value = static_cast<double>(static_cast<std::int32_t>(b)) * (level * 0x1p-31);
        b += a;
        return value;
    }

private:
    std::uint32_t a = 0x67452301u;
    std::uint32_t b = 0xEFCDAB89u;
};

} // namespace hiss_test
