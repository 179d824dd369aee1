#include "dsp/eq/EqSeries.h"

#include "dsp/common/CpuFeatures.h"
#include "simd/DoubleLanes.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)

namespace {

using Dsp::Biquad;
using Dsp::DirectFormII;
using Simd::DoublePair;
using Simd::DoubleQuad;

// Five links over two channels, staggered so that four lanes carry two links
// at once. Link k runs kLag * k samples behind link 0: in each step the quad
// A holds links 0 and 2, the quad B links 1 and 3 and the pair C link 4, each
// on its own sample, and each link takes in what the link before it gave kLag
// steps earlier. With that lag A and B wait on each other only every other
// step, so the steps overlap. Each link still sees its inputs in order, so
// the results are those of the five links one after the other.
constexpr int kLag = 2;
constexpr int kFiveLinkSpan = 4 * kLag;   // link 4's lag behind link 0

// Where each lane's link and channel sit in the links array (link k, channel
// c at 2k + c): the quad A carries links 0 and 2, B links 1 and 3, the pair C link 4.
constexpr int kLanesOfA[] = {0, 1, 4, 5};
constexpr int kLanesOfB[] = {2, 3, 6, 7};
constexpr int kLanesOfC[] = {8, 9};

// What a step takes of a lane group, one vector each: b0, b1, b2, a1, a2,
// then the history v1 and v2. Vectors go by reference, so these helpers need
// no AVX of their own.
constexpr int kStepValues = 7;
constexpr int kV1 = 5;
constexpr int kV2 = 6;

template <class Vector, std::size_t Lanes>
void GatherLanes(Vector (&values)[kStepValues], const DirectFormII::Link* links, const int (&where)[Lanes])
{
    for (std::size_t lane = 0; lane < Lanes; ++lane)
    {
        const Biquad& s = *links[where[lane]].section;
        const DirectFormII& h = *links[where[lane]].history;
        const double linkValues[kStepValues] = {s.b0, s.b1, s.b2, s.a1, s.a2, h.v1, h.v2};
        for (int v = 0; v < kStepValues; ++v)
            values[v][lane] = linkValues[v];
    }
}

template <class Vector, std::size_t Lanes>
void StoreHistories(const Vector (&values)[kStepValues], const DirectFormII::Link* links, const int (&where)[Lanes])
{
    for (std::size_t lane = 0; lane < Lanes; ++lane)
    {
        links[where[lane]].history->v1 = values[kV1][lane];
        links[where[lane]].history->v2 = values[kV2][lane];
    }
}

__attribute__((target("avx"))) void ProcessFiveStereoAvx(const DirectFormII::Link* links, double* left, double* right,
                                                         int numSamples)
{
    double* const channels[] = {left, right};
    // Start the stagger: link k takes its first kFiveLinkSpan - kLag * k samples alone.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 2; ++c)
            links[k * 2 + c].history->processBlock(channels[c], kFiveLinkSpan - kLag * k, *links[k * 2 + c].section);

    DoubleQuad a[kStepValues], b[kStepValues];
    DoublePair c[kStepValues];
    GatherLanes(a, links, kLanesOfA);
    GatherLanes(b, links, kLanesOfB);
    GatherLanes(c, links, kLanesOfC);

    // The outputs of the last two steps, which the next links take in. So
    // far the block holds them in place: the stagger left link k's outputs
    // at samples 6 - kLag * k and 7 - kLag * k.
    static_assert(kFiveLinkSpan == 8, "the outputs sit where the stagger leaves them");
    DoubleQuad aOut1{left[7], right[7], left[3], right[3]};
    DoubleQuad aOut2{left[6], right[6], left[2], right[2]};
    DoubleQuad bOut1{left[5], right[5], left[1], right[1]};
    DoubleQuad bOut2{left[4], right[4], left[0], right[0]};

    for (int i = kFiveLinkSpan; i < numSamples; ++i)
    {
        const DoublePair in{left[i], right[i]};
        DoubleQuad aIo = __builtin_shufflevector(in, __builtin_shufflevector(bOut2, bOut2, 0, 1), 0, 1, 2, 3);
        DoubleQuad bIo = aOut2;
        DoublePair cIo = __builtin_shufflevector(bOut2, bOut2, 2, 3);
        DirectFormII::step(aIo, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
        DirectFormII::step(bIo, b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
        DirectFormII::step(cIo, c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
        left[i - kFiveLinkSpan] = cIo[0];
        right[i - kFiveLinkSpan] = cIo[1];
        aOut2 = aOut1;
        aOut1 = aIo;
        bOut2 = bOut1;
        bOut1 = bIo;
    }

    // Back in place: each of the last kFiveLinkSpan samples takes the output
    // of the last link that has had it.
    const int n = numSamples;
    const DoubleQuad* outputs[] = {&aOut1, &aOut2, &bOut1, &bOut2};
    for (int j = 0; j < 4; ++j)
        for (int lane = 0; lane < 4; ++lane)
        {
            // Output j holds samples n - 1 - j (lanes 0, 1) and n - 5 - j (lanes 2, 3).
            const int sample = n - 1 - j - (lane < 2 ? 0 : 4);
            channels[lane % 2][sample] = (*outputs[j])[lane];
        }
    StoreHistories(a, links, kLanesOfA);
    StoreHistories(b, links, kLanesOfB);
    StoreHistories(c, links, kLanesOfC);

    // End the stagger: links 1 to 4 take their last kLag * k samples.
    for (int k = 1; k < 5; ++k)
        for (int ch = 0; ch < 2; ++ch)
            links[k * 2 + ch].history->processBlock(channels[ch] + n - kLag * k, kLag * k, *links[k * 2 + ch].section);
}

} // namespace

#endif

void ProcessEqSeries(const Dsp::DirectFormII::Link* links, int count, int numChannels, double* const* channels,
                     int numSamples)
{
#if defined(__x86_64__) || defined(__i386__)
    if (count == 5 && numChannels == 2 && numSamples >= kFiveLinkSpan && CpuHasAvx())
        return ProcessFiveStereoAvx(links, channels[0], channels[1], numSamples);
#endif
    Dsp::DirectFormII::processSeries(links, count, numChannels, channels, numSamples);
}
