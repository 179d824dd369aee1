#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace dsp_test {

// Bit for bit equality (NaN payloads and the sign of zero included), naming
// the first sample that differs.
inline testing::AssertionResult SameBits(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::bit_cast<std::uint64_t>(actual[i]) != std::bit_cast<std::uint64_t>(expected[i]))
            return testing::AssertionFailure() << "sample " << i << ": " << actual[i] << " instead of " << expected[i];
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult SameBits(double actual, double expected)
{
    return SameBits(std::vector<double>{actual}, std::vector<double>{expected});
}

} // namespace dsp_test
