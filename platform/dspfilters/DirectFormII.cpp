/*
 * Runs one or two channels through a series of up to five direct-form-II sections, choosing at
 * runtime a pass whose length and channel count are compile-time constants. Each pass copies
 * coefficients and histories into local arrays, takes every sample through all links in turn, and
 * writes the histories back after the block.
 */
#include "platform/dspfilters/DirectFormII.h"

#include "simd/DoubleLanes.h"

namespace Dsp {

namespace {

using Simd::Gather;
using Simd::Lane;
using Simd::Lanes;

// Link k of channel c is links[k * Channels + c]; with Count 3 and two channels, link 1 of channel
// 1 is links[3].
template <int Count, int Channels>
void ProcessSeriesOf(const DirectFormII::Link* links, double* const* channels, int numSamples)
{
    using Value = Lanes<Channels>;
    Value b0[Count], b1[Count], b2[Count], a1[Count], a2[Count], z1[Count], z2[Count];
    for (int k = 0; k < Count; ++k)
    {
        const DirectFormII::Link* link = links + k * Channels;
        b0[k] = Gather<Channels>([&](int c) { return link[c].section->b0; });
        b1[k] = Gather<Channels>([&](int c) { return link[c].section->b1; });
        b2[k] = Gather<Channels>([&](int c) { return link[c].section->b2; });
        a1[k] = Gather<Channels>([&](int c) { return link[c].section->a1; });
        a2[k] = Gather<Channels>([&](int c) { return link[c].section->a2; });
        z1[k] = Gather<Channels>([&](int c) { return link[c].history->v1; });
        z2[k] = Gather<Channels>([&](int c) { return link[c].history->v2; });
    }

    for (int i = 0; i < numSamples; ++i)
    {
        Value x = Gather<Channels>([&](int c) { return channels[c][i]; });
#pragma GCC unroll 8
        for (int k = 0; k < Count; ++k)
            DirectFormII::step(x, b0[k], b1[k], b2[k], a1[k], a2[k], z1[k], z2[k]);
        for (int c = 0; c < Channels; ++c)
            channels[c][i] = Lane<Channels>(x, c);
    }

    // The links' histories change only here, once the whole block has passed.
    for (int k = 0; k < Count; ++k)
        for (int c = 0; c < Channels; ++c)
        {
            links[k * Channels + c].history->v1 = Lane<Channels>(z1[k], c);
            links[k * Channels + c].history->v2 = Lane<Channels>(z2[k], c);
        }
}

} // namespace

void DirectFormII::processSeries(const Link* links, int count, int numChannels, double* const* channels, int numSamples)
{
    // A templated lambda, so each case below instantiates its own pass; any numChannels other than
    // 2 takes the one-channel pass.
    const auto run = [&]<int Count>() {
        if (numChannels == 2)
            ProcessSeriesOf<Count, 2>(links, channels, numSamples);
        else
            ProcessSeriesOf<Count, 1>(links, channels, numSamples);
    };
    switch (count)
    {
        case 1: return run.operator()<1>();
        case 2: return run.operator()<2>();
        case 3: return run.operator()<3>();
        case 4: return run.operator()<4>();
        case 5: return run.operator()<5>();
        // A count outside 1 to 5 returns without touching the samples or histories.
        default: return;
    }
}

static_assert(DirectFormII::maxSeriesLinks == 5, "processSeries dispatches one pass per series length");

} // namespace Dsp
