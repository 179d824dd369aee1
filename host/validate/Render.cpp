/*
 * Finds where two renders part, keeping the smallest frame found across channel count, per-channel
 * samples and lengths.
 */
#include "host/validate/Render.h"

#include <algorithm>

std::optional<size_t> FirstDifference(const Render& a, const Render& b, size_t from)
{
    std::optional<size_t> first;
    const auto note = [&first](size_t frame) { first = std::min(first.value_or(frame), frame); };
    if (a.channels.size() != b.channels.size())
        note(0);
    for (size_t c = 0; c < std::min(a.channels.size(), b.channels.size()); ++c)
    {
        const std::vector<double>& x = a.channels[c];
        const std::vector<double>& y = b.channels[c];
        const size_t common = std::min(x.size(), y.size());
        for (size_t k = from; k < common; ++k)
            if (!(x[k] == y[k]))
            {
                note(k);
                break;
            }
        // A shorter channel parts where it ends, but never before from: lengths 10 and 12 give 10
        // from 0, and 15 from 15.
        if (x.size() != y.size())
            note(std::max(common, from));
    }
    return first;
}
