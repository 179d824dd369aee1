/*
 * Tests a wrapper that takes parameter settings on a filter design and glides to them linearly
 * over the next 1024 processed samples. The layout test checks, for nine RBJ and Butterworth
 * designs, the kind, the parameter count, the position found for each identifier and the default
 * held there. The glide test runs the smoothed RBJ low-pass in blocks that are cut at each
 * setting. It then rebuilds every sample with a plain design whose parameters are set each sample
 * from an independent reference, and the two must agree within 1e-12. The last two tests check
 * that processPair matches lone processing, and that a repeat of the settings already in effect
 * starts no glide.
 */
#include "platform/dspfilters/SmoothedFilterDesign.h"

#include "platform/dspfilters/Butterworth.h"
#include "platform/dspfilters/DirectFormII.h"
#include "platform/dspfilters/RBJ.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Glide length in samples, given to every smoothed design and used by GlideReference, so both
// sides glide over the same span.
constexpr int kTransition = 1024;

template <class Design>
std::unique_ptr<Dsp::Filter> MakeSmoothed()
{
    // One channel, with DirectFormII state; the transition length is the only constructor
    // argument.
    return std::make_unique<Dsp::SmoothedFilterDesign<Design, 1, Dsp::DirectFormII>>(kTransition);
}

// The default of every parameter identifier, as a new design takes it.
constexpr double kDefaultById[] = {44100, 2000, 1, 1, 1720, -6, 1, 2};

// idsByPosition lists the identifiers in the order the design exposes them; an identifier missing
// from it must not be found at all.
struct LayoutCase
{
    const char* name;
    std::unique_ptr<Dsp::Filter> (*make)();
    Dsp::Kind kind;
    std::vector<int> idsByPosition;
};

// The designs do not share a layout: the RBJ band designs hold id 3 where the other RBJ designs
// hold id 2, and the Butterworth designs put id 7 second.
const LayoutCase kLayouts[] = {
    {"RBJ LowPass", MakeSmoothed<Dsp::RBJ::Design::LowPass>, Dsp::kindLowPass, {0, 1, 2}},
    {"RBJ HighPass", MakeSmoothed<Dsp::RBJ::Design::HighPass>, Dsp::kindHighPass, {0, 1, 2}},
    {"RBJ BandPass2", MakeSmoothed<Dsp::RBJ::Design::BandPass2>, Dsp::kindBandPass, {0, 1, 3}},
    {"RBJ BandStop", MakeSmoothed<Dsp::RBJ::Design::BandStop>, Dsp::kindBandStop, {0, 1, 3}},
    {"RBJ AllPass", MakeSmoothed<Dsp::RBJ::Design::AllPass>, Dsp::kindOther, {0, 1, 2}},
    {"Butterworth LowPass", MakeSmoothed<Dsp::Butterworth::Design::LowPass<4>>, Dsp::kindLowPass, {0, 7, 1}},
    {"Butterworth HighPass", MakeSmoothed<Dsp::Butterworth::Design::HighPass<8>>, Dsp::kindHighPass, {0, 7, 1}},
    {"Butterworth LowShelf", MakeSmoothed<Dsp::Butterworth::Design::LowShelf<2>>, Dsp::kindLowShelf, {0, 7, 1, 5}},
    {"Butterworth HighShelf", MakeSmoothed<Dsp::Butterworth::Design::HighShelf<2>>, Dsp::kindHighShelf, {0, 7, 1, 5}},
};

TEST(SmoothedFilterDesign, LooksParametersUpByIdentifierAndStartsFromTheirDefaults)
{
    for (const LayoutCase& c : kLayouts)
    {
        const auto filter = c.make();
        EXPECT_EQ(filter->getKind(), c.kind) << c.name;
        // ASSERT stops the case on a count mismatch, before defaults are read at positions that
        // might not exist.
        ASSERT_EQ(filter->getNumParams(), static_cast<int>(c.idsByPosition.size())) << c.name;
        const Dsp::Params defaults = filter->getDefaultParams();
        for (int id = 0; id < Dsp::maxParameters; ++id)
        {
            const auto found = std::find(c.idsByPosition.begin(), c.idsByPosition.end(), id);
            // An identifier not in the list maps to -1; for RBJ BandPass2, id 3 is found at index
            // 2, so its position is 2, while id 2 gives -1.
            const int position = found == c.idsByPosition.end() ? -1 : static_cast<int>(found - c.idsByPosition.begin());
            EXPECT_EQ(filter->findParamId(id), position) << c.name << " id " << id;
            if (position >= 0)
            {
                // The default at a position must be the default of the identifier stored there;
                // for Butterworth LowShelf, position 3 holds id 5, so -6 is expected.
                EXPECT_EQ(defaults[position], kDefaultById[id]) << c.name << " id " << id;
            }
        }
    }
}

// What the glide should do, worked out independently of the filter: after a
// setting at sample s, the parameters in effect for sample i >= s are
// start + (target - start) * min(1, (i - s + 1) / 1024), where start is what
// was in effect for sample s - 1.
struct Setting
{
    // The setting is made before this sample is processed.
    int sample;
    int paramId;   // equal to the position in the RBJ low-pass
    double value;
};

class GlideReference
{
public:
    GlideReference(const Dsp::Params& first, std::vector<Setting> settings) : first(first), settings(std::move(settings)) {}

    // Replays every setting from sample 0 up to i on each call, so the reference does not depend
    // on any state the filter keeps.
    Dsp::Params InEffectAt(int i) const
    {
        Dsp::Params inEffect = first;
        Dsp::Params target = first;
        Dsp::Params start = first;
        int glideStart = 0;
        // A glide already moves on its own first sample: a setting at 200 gives t = 1/1024 at
        // sample 200 and reaches t = 1 at sample 1223.
        for (int sample = 0; sample <= i; ++sample)
        {
            for (const Setting& s : settings)
                if (s.sample == sample)
                {
                    // inEffect still holds the previous sample's parameters here, so a setting
                    // made mid-glide starts from the point reached, not from the old target.
                    start = inEffect;
                    target[s.paramId] = s.value;
                    glideStart = sample;
                }
            // Before any setting, start and target both equal first, so t has no effect.
            const double t = std::min(1.0, (sample - glideStart + 1) / static_cast<double>(kTransition));
            // Only positions 0 to 2, the low-pass parameters, are carried into inEffect, so a
            // target written for an identifier the design lacks never shows up.
            for (int p = 0; p < 3; ++p)
                inEffect[p] = start[p] + (target[p] - start[p]) * t;
        }
        return inEffect;
    }

private:
    Dsp::Params first;
    std::vector<Setting> settings;
};

// The low-pass settings the glides start from: 1 kHz, Q 0.7 at 48 kHz.
Dsp::Params LowPassAt1000Hz()
{
    Dsp::Params params;
    params[0] = 48000.0;
    params[1] = 1000.0;
    params[2] = 0.7;
    return params;
}

struct GlideCase
{
    const char* name;
    std::vector<Setting> settings;
};

// The glide from the setting at 200 ends at 1223, so a setting at 700 lands mid-glide and one at
// 1300 comes after it has ended.
const GlideCase kGlideCases[] = {
    {"first setting takes effect at once", {}},
    {"one glide over 1024 samples", {{200, Dsp::idFrequency, 5000.0}}},
    {"a setting mid-glide restarts from the point reached", {{200, Dsp::idFrequency, 5000.0}, {700, Dsp::idQ, 2.5}}},
    {"a setting after the glide ends starts another", {{200, Dsp::idFrequency, 5000.0}, {1300, Dsp::idFrequency, 800.0}}},
    {"a parameter the design lacks changes nothing", {{200, Dsp::idGain, 12.0}}},
};

TEST(SmoothedFilterDesign, GlidesLinearlyOverTheNext1024ProcessedSamples)
{
    constexpr int kLength = 2600;
    constexpr int kBlock = 97;   // settings land inside blocks, not on their edges
    const Dsp::Params first = LowPassAt1000Hz();
    const std::vector<double> input = test_signals::Noise(kLength, 7);

    for (const GlideCase& c : kGlideCases)
    {
        auto filter = MakeSmoothed<Dsp::RBJ::Design::LowPass>();
        // The first setting applies at once; the reference likewise starts with these values from
        // sample 0.
        filter->setParams(first);
        std::vector<double> output = input;
        int done = 0;
        while (done < kLength)
        {
            // A block is cut short at the next setting, so setParamById runs exactly before that
            // sample; for example, done = 194 clips end from 291 to 200.
            int end = std::min(kLength, done + kBlock);
            for (const Setting& s : c.settings)
            {
                if (s.sample == done)
                    filter->setParamById(s.paramId, s.value);
                if (s.sample > done)
                    end = std::min(end, s.sample);
            }
            double* channel = output.data() + done;
            // process takes an array of channel pointers; one channel is passed here.
            filter->process(end - done, &channel);
            done = end;
        }

        const GlideReference reference(first, c.settings);
        // An unsmoothed design and its own state, recomputed from the reference on every sample,
        // give the expected output.
        Dsp::RBJ::Design::LowPass design;
        Dsp::DirectFormII state;
        for (int i = 0; i < kLength; ++i)
        {
            design.setParams(reference.InEffectAt(i));
            const double expected = state.process(input[i], design.stages[0]);
            // ASSERT stops at the first sample that diverges, so a failing case reports one sample
            // rather than thousands.
            ASSERT_NEAR(output[i], expected, 1e-12) << c.name << " at sample " << i;
        }
    }
}

// processPair against each design processing its own channel alone, bit for
// bit, with both designs gliding from their own settings.
struct PairCase
{
    const char* name;
    std::unique_ptr<Dsp::Filter> (*makeSecond)();
    double secondFrequency;
};

const PairCase kPairCases[] = {
    {"same type, same settings", MakeSmoothed<Dsp::RBJ::Design::LowPass>, 1000.0},
    {"same type, other settings", MakeSmoothed<Dsp::RBJ::Design::LowPass>, 3000.0},
    {"other type", MakeSmoothed<Dsp::RBJ::Design::HighPass>, 1000.0},
};

// Both filters in each pair start from their defaults and then get a frequency, so in the second
// case the second filter glides toward 3000 Hz.
TEST(SmoothedFilterDesign, ProcessPairGivesWhatEachDesignGivesAlone)
{
    constexpr int kLength = 3000;
    constexpr int kBlock = 301;
    const std::vector<double> input = test_signals::Noise(kLength, 7);
    for (const PairCase& c : kPairCases)
    {
        std::unique_ptr<Dsp::Filter> paired[] = {MakeSmoothed<Dsp::RBJ::Design::LowPass>(), c.makeSecond()};
        std::unique_ptr<Dsp::Filter> alone[] = {MakeSmoothed<Dsp::RBJ::Design::LowPass>(), c.makeSecond()};
        // The same sequence of settings is given to the paired filters and the lone ones, so any
        // difference can only come from processPair.
        for (auto* set : {&paired, &alone})
        {
            (*set)[0]->setParams((*set)[0]->getDefaultParams());
            (*set)[1]->setParams((*set)[1]->getDefaultParams());
            (*set)[0]->setParamById(Dsp::idFrequency, 1000.0);
            (*set)[1]->setParamById(Dsp::idFrequency, c.secondFrequency);
        }
        std::vector<double> pairedOut[] = {input, input};
        std::vector<double> aloneOut[] = {input, input};
        // 3000 is not a multiple of 301, so the last block holds 291 samples.
        for (int begin = 0; begin < kLength; begin += kBlock)
        {
            const int n = std::min(kBlock, kLength - begin);
            double* io[] = {pairedOut[0].data() + begin, pairedOut[1].data() + begin};
            // processPair runs the first filter on io[0] and the filter passed in on io[1].
            paired[0]->processPair(*paired[1], n, io);
            for (int channel = 0; channel < 2; ++channel)
            {
                double* samples = aloneOut[channel].data() + begin;
                alone[channel]->process(n, &samples);
            }
        }
        // Comparing whole vectors demands bit-for-bit equality, not closeness.
        EXPECT_EQ(pairedOut[0], aloneOut[0]) << c.name;
        EXPECT_EQ(pairedOut[1], aloneOut[1]) << c.name;
    }
}


// A setting to the parameters already in effect, outside a glide, keeps the
// design steady (its one section stays available for series processing),
// and the output matches a twin that was never given the setting.
struct RepeatCase
{
    const char* name;
    std::vector<Setting> settings;   // the last one is the repeat, at sample 3000
    bool staysSteady;
};

// The glide from the setting at 2500 lasts until 3523, so the repeat at 3000 falls inside it.
const RepeatCase kRepeatCases[] = {
    {"the frequency in effect", {{3000, Dsp::idFrequency, 1000.0}}, true},
    {"the frequency reached by an ended glide", {{200, Dsp::idFrequency, 5000.0}, {3000, Dsp::idFrequency, 5000.0}}, true},
    {"another frequency", {{3000, Dsp::idFrequency, 1001.0}}, false},
    {"the target of a glide under way", {{2500, Dsp::idFrequency, 5000.0}, {3000, Dsp::idFrequency, 5000.0}}, false},
    {"a Q of -0, which a glide would turn into +0", {{200, Dsp::idQ, -0.0}, {3000, Dsp::idQ, -0.0}}, false},
};

TEST(SmoothedFilterDesign, ASettingToTheParametersInEffectStartsNoGlide)
{
    constexpr int kLength = 4000;
    const Dsp::Params first = LowPassAt1000Hz();
    const std::vector<double> input = test_signals::Noise(kLength, 3);
    for (const RepeatCase& c : kRepeatCases)
    {
        auto repeated = MakeSmoothed<Dsp::RBJ::Design::LowPass>();
        auto twin = MakeSmoothed<Dsp::RBJ::Design::LowPass>();
        std::vector<double> repeatedOut = input, twinOut = input;
        repeated->setParams(first);
        twin->setParams(first);
        int done = 0;
        for (const Setting& s : c.settings)
        {
            double* channels[] = {repeatedOut.data() + done, twinOut.data() + done};
            // Both filters process up to the setting's sample before the setting is made, so each
            // setting lands on the same sample for both.
            repeated->process(s.sample - done, &channels[0]);
            twin->process(s.sample - done, &channels[1]);
            done = s.sample;
            repeated->setParamById(s.paramId, s.value);
            // The twin skips only the last setting, so the two filters differ by the repeat alone.
            if (&s != &c.settings.back())
                twin->setParamById(s.paramId, s.value);
        }
        // A non-null section means the design is steady after the repeat.
        EXPECT_EQ(repeated->steadySection().section != nullptr, c.staysSteady) << c.name;
        double* channels[] = {repeatedOut.data() + done, twinOut.data() + done};
        repeated->process(kLength - done, &channels[0]);
        twin->process(kLength - done, &channels[1]);
        // The outputs are compared only where the repeat is expected to change nothing.
        if (c.staysSteady)
        {
            for (int i = 0; i < kLength; ++i)
                ASSERT_EQ(repeatedOut[i], twinOut[i]) << c.name << " at sample " << i;
        }
    }
}

} // namespace
