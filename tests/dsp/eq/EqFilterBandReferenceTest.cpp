#include "dsp/eq/EqFilterBand.h"

#include "dsp/eq/ApproxShelvingDesigns.h"
#include "platform/dspfilters/Butterworth.h"
#include "platform/dspfilters/RBJ.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Holds the band's output, sample for sample and bit for bit, against a plain
// rendering of what the band is made of: per channel, parameters that glide
// linearly over the 1024 samples after each change, coefficients redesigned
// for every sample of a glide through the public design functions, and each
// section run in direct form II. Any faster way of processing must keep the
// arithmetic of every channel's recursion exactly.
namespace {

constexpr int kGlide = 1024;
constexpr int kMaxSections = 4;

using DesignFunction = std::function<int(const Dsp::Params&, Dsp::Biquad* sections)>;

// Where a design keeps the settings the band hands it; -1 where it has none.
struct Layout
{
    int rate;
    int frequency;
    int gain;
    int qLike;
    int order;
};

// Bandwidth in octaves the band derives from a Q-like x: log2(g + sqrt(g - 1))
// with g = 1 + 1/(2 x^2). The root's argument is formed apart from g, as
// (1/x^2 + 2) x 2 x 0.25 - 1; the factors 2 and 0.25 scale exactly, so it is
// g - 1 to the last bit.
double Octaves(double x)
{
    const double g = 1.0 + 1.0 / (2.0 * x * x);
    return std::log(g + std::sqrt((1.0 / (x * x) + 2.0) * 2.0 * 0.25 - 1.0)) / 0.6931471805599453;
}

class ReferenceChannel
{
public:
    ReferenceChannel(DesignFunction design, const Dsp::Params& defaults) : design(std::move(design)), reached(defaults), target(defaults)
    {
        numSections = this->design(reached, sections);
    }

    void Set(int position, double value)
    {
        if (position < 0)
            return;
        target[position] = value;
        from = reached;
        remaining = kGlide;
    }

    double Process(double x)
    {
        if (remaining > 0)
        {
            --remaining;
            const double t = static_cast<double>(kGlide - remaining) / kGlide;
            for (int p = 0; p < Dsp::maxParameters; ++p)
                reached[p] = remaining == 0 ? target[p] : from[p] + (target[p] - from[p]) * t;
            numSections = design(reached, sections);
        }
        for (int s = 0; s < numSections; ++s)
        {
            const Dsp::Biquad& c = sections[s];
            const double w = x - c.a1 * v1[s] - c.a2 * v2[s];
            x = c.b0 * w + c.b1 * v1[s] + c.b2 * v2[s];
            v2[s] = v1[s];
            v1[s] = w;
        }
        return x;
    }

private:
    DesignFunction design;
    Dsp::Params reached;
    Dsp::Params target;
    Dsp::Params from;
    int remaining = 0;
    Dsp::Biquad sections[kMaxSections];
    int numSections = 0;
    double v1[kMaxSections]{};
    double v2[kMaxSections]{};
};

template <void (*Design)(double, double, double, double, Dsp::Biquad&)>
int OneSection(const Dsp::Params& p, Dsp::Biquad* sections)
{
    Design(p[0], p[1], p[2], p[3], sections[0]);
    return 1;
}

int RbjLowPass(const Dsp::Params& p, Dsp::Biquad* sections)
{
    Dsp::RBJ::Design::LowPass design;
    design.setParams(p);
    sections[0] = design.stages[0];
    return 1;
}

int ButterworthLowPass8(const Dsp::Params& p, Dsp::Biquad* sections)
{
    return Dsp::Butterworth::DesignStages(Dsp::Butterworth::Response::lowPass, Dsp::Butterworth::OrderFromParam(p[1], 8), p[0], p[2], 0.0, sections);
}

Dsp::Params Defaults(std::initializer_list<double> values)
{
    Dsp::Params params;
    std::copy(values.begin(), values.end(), params.value.begin());
    return params;
}

struct TypeCase
{
    const char* name;
    int code;
    DesignFunction design;
    Dsp::Params defaults;
    Layout layout;
    double (*fromQ)(double q);
    double order;
};

double SameQ(double q)
{
    return q;
}

const TypeCase kTypes[] = {
    {"band shelf", kEqRbjBandShelf, OneSection<DesignBandShelf>, Defaults({44100, 2000, -6, 1}), {0, 1, 2, 3, -1}, Octaves, 0},
    {"low shelf", kEqRbjLowShelf, OneSection<DesignLowShelf>, Defaults({44100, 2000, -6, 1}), {0, 1, 2, 3, -1}, SameQ, 0},
    {"high shelf", kEqRbjHighShelf, OneSection<DesignHighShelf>, Defaults({44100, 2000, -6, 1}), {0, 1, 2, 3, -1}, SameQ, 0},
    {"RBJ low-pass", kEqRbjLowPass, RbjLowPass, Defaults({44100, 2000, 1}), {0, 1, -1, 2, -1}, SameQ, 0},
    {"Butterworth low-pass 8", kEqButterLowPass8, ButterworthLowPass8, Defaults({44100, 2, 2000}), {0, 2, -1, -1, 1}, SameQ, 8},
};

// The band and one reference per channel, driven alike.
class Rig
{
public:
    explicit Rig(const TypeCase& type)
        : type(type), references{ReferenceChannel(type.design, type.defaults), ReferenceChannel(type.design, type.defaults)}
    {
        band.SetType(type.code);
        for (ReferenceChannel& r : references)
            r.Set(type.layout.order, type.order);
    }

    void SampleRate(int rate)
    {
        band.SetSampleRate(rate);
        SetBoth(type.layout.rate, rate);
    }
    void Frequency(int hz)
    {
        band.SetFrequency(hz);
        SetBoth(type.layout.frequency, hz);
    }
    void GainDb(double db)
    {
        band.SetGainDb(db);
        SetBoth(type.layout.gain, db);
    }
    void Q(double q)
    {
        band.SetQ(q);
        SetBoth(type.layout.qLike, type.fromQ(q));
    }
    void Channels(int count)
    {
        band.SetChannels(count);
        channels = count;
    }

    // Runs one block through the band and checks it against the references.
    void Block(std::vector<double>& left, std::vector<double>& right, int begin, int n)
    {
        std::vector<double>* signal[] = {&left, &right};
        std::vector<std::vector<double>> expected;
        for (int c = 0; c < 2; ++c)
        {
            expected.emplace_back(signal[c]->begin() + begin, signal[c]->begin() + begin + n);
            if (c < channels)
                for (double& x : expected.back())
                    x = references[c].Process(x);
        }
        double* io[] = {left.data() + begin, right.data() + begin};
        band.Process(io, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(io[c][i], expected[c][i]) << type.name << ", channel " << c << ", sample " << begin + i;
    }

private:
    void SetBoth(int position, double value)
    {
        for (ReferenceChannel& r : references)
            r.Set(position, value);
    }

    const TypeCase& type;
    EqFilterBand band;
    ReferenceChannel references[2];
    int channels = 2;
};

// Block sizes that land glide ends and changes inside blocks; changes before
// some blocks, among them a stretch with one channel, which leaves the second
// channel's glide behind the first one's until both glides have run out.
const int kBlockSizes[] = {256, 100, 1, 37, 512, 700, 64, 300};
const std::function<void(Rig&)> kChangesBeforeBlock[] = {
    [](Rig& r) { r.SampleRate(48000); r.Frequency(1500); r.GainDb(6.0); r.Q(0.8); },
    {},
    {},
    {},
    {},
    [](Rig& r) { r.Frequency(4000); },
    {},
    [](Rig& r) { r.GainDb(-9.0); },
    {},
    [](Rig& r) { r.Channels(1); },
    [](Rig& r) { r.Q(1.3); },
    [](Rig& r) { r.Channels(2); },
    {},
    [](Rig& r) { r.Frequency(800); },
    {},
    {},
    {},
    {},
    {},
    [](Rig& r) { r.GainDb(3.0); r.Frequency(9000); },
    {},
    {},
    [](Rig& r) { r.Q(0.5); },
    {},
    {},
    {},
};

TEST(EqFilterBandReference, OutputEqualsAPlainRenderingBitForBit)
{
    constexpr int kNumBlocks = static_cast<int>(std::size(kChangesBeforeBlock));
    int total = 0;
    for (int b = 0; b < kNumBlocks; ++b)
        total += kBlockSizes[b % std::size(kBlockSizes)];

    const auto input = test_signals::StereoNoise(static_cast<size_t>(total), 19);
    const std::vector<double>& left = input[0];
    const std::vector<double>& right = input[1];

    for (const TypeCase& type : kTypes)
    {
        Rig rig(type);
        std::vector<double> l = left;
        std::vector<double> r = right;
        int begin = 0;
        for (int b = 0; b < kNumBlocks; ++b)
        {
            if (kChangesBeforeBlock[b])
                kChangesBeforeBlock[b](rig);
            const int n = kBlockSizes[b % std::size(kBlockSizes)];
            rig.Block(l, r, begin, n);
            if (HasFatalFailure())
                return;
            begin += n;
        }
    }
}

// Every type, stereo against two bands that each see one channel alone.
TEST(EqFilterBandReference, StereoEqualsEachChannelThroughItsOwnBand)
{
    constexpr int kLength = 5000;
    const auto input = test_signals::StereoNoise(kLength, 23);

    const auto configure = [](EqFilterBand& band, int code) {
        band.SetType(code);
        band.SetSampleRate(96000);
        band.SetFrequency(2500);
        band.SetGainDb(-4.0);
        band.SetQ(0.9);
    };
    for (int code = 0; code < kNumEqFilterTypes; ++code)
    {
        EqFilterBand stereo;
        EqFilterBand mono[2];
        configure(stereo, code);
        std::vector<double> stereoOut[2] = {input[0], input[1]};
        std::vector<double> monoOut[2] = {input[0], input[1]};
        for (int c = 0; c < 2; ++c)
        {
            configure(mono[c], code);
            mono[c].SetChannels(1);
        }
        for (int begin = 0, block = 0; begin < kLength; ++block)
        {
            if (block == 6)
            {
                stereo.SetFrequency(6000);
                for (auto& band : mono)
                    band.SetFrequency(6000);
            }
            const int n = std::min(kLength - begin, 173 + 91 * (block % 3));
            double* io[] = {stereoOut[0].data() + begin, stereoOut[1].data() + begin};
            stereo.Process(io, n);
            for (int c = 0; c < 2; ++c)
            {
                double* channel = monoOut[c].data() + begin;
                mono[c].Process(&channel, n);
            }
            begin += n;
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(stereoOut[c], monoOut[c]) << "type " << code << ", channel " << c;
    }
}

} // namespace
