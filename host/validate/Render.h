#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// Every output sample an instance gave over a run of blocks, per channel:
// what checks compare when one of two like instances was treated otherwise.
struct Render
{
    std::vector<std::vector<double>> channels;
};

// The first frame, at or after `from`, at which the renders differ in any
// channel, a NaN counting as different from everything; none when they are
// the same sample for sample. Renders of different lengths differ where the
// shorter one ends.
std::optional<size_t> FirstDifference(const Render& a, const Render& b, size_t from = 0);
