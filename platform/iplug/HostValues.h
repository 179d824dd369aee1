#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace iplug {

// A normalised value for or from a host within [0, 1]; a value that is not a
// number reads as 0, so a switch such as "Bypass" never holds NaN.
inline double Clamp01(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// Copies text into a host's buffer of `size` bytes, cut to fit with its
// terminator: a host's buffer is never written past its end. False when
// there is no buffer to write.
inline bool CopyToHostBuffer(void* buffer, std::string_view text, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    const std::size_t length = std::min(text.size(), size - 1);
    auto* out = static_cast<char*>(buffer);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return true;
}

} // namespace iplug
