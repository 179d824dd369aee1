#pragma once

#include "platform/dspfilters/DirectFormII.h"

// Dsp::DirectFormII::processSeries, bit for bit, for the bands of the desk's
// equaliser. Its five bands over two channels, where the processor has AVX,
// also go two links at a time.
void ProcessEqSeries(const Dsp::DirectFormII::Link* links, int count, int numChannels, double* const* channels,
                     int numSamples);
