#include "dsp/eq/EqFilterBand.h"

#include "tests/TestSignals.h"
#include "tests/dsp/SameBits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// ProcessSeries must give what Process on each band in turn gives, bit for
// bit, whatever mix of steady and gliding bands, types and channel counts a
// block meets. Two identical chains run the same script, one each way.
namespace {

constexpr int kRate = 96000;
// Lengths cycle through these: empty and one-sample blocks, and lengths that
// end glides part-way through a block.
constexpr int kBlockLengths[] = {512, 1, 0, 300, 1024, 77, 2048};

// One band's settings before a block; the script calls it for every band.
using Change = void (*)(int block, int band, EqFilterBand&);

struct Scenario
{
    const char* name;
    std::vector<int> types;   // one band per entry, in processing order
    int channels;
    int blocks;
    Change change;
};

void DeskGlides(int block, int band, EqFilterBand& b)
{
    // Bands glide at different times, so blocks mix steady and gliding bands.
    if (block % (3 + band) == 1)
        b.SetGainDb(-9.0 + 3.0 * ((block + band) % 7));
    if (band == 3 && block % 5 == 2)
        b.SetFrequency(400 + 150 * block);
}

void TypeChanges(int block, int band, EqFilterBand& b)
{
    // Butterworth designs of several sections, or gliding orders, take the
    // band-by-band path; a plain RBJ section joins the others.
    static constexpr int kTypes[] = {kEqButterLowPass4, kEqRbjLowPass, kEqRbjHighShelf, kEqButterHighPass3,
                                     kEqRbjBandStop, kEqRbjLowShelf, kEqButterLowShelf2};
    if (block % 4 == band % 4)
        b.SetType(kTypes[(block + band) % std::size(kTypes)]);
    if (block == 9)
        b.SetQ(0.5 + 0.1 * band);
}

void ChannelCounts(int block, int band, EqFilterBand& b)
{
    // Neighbours with different counts cannot share a pass; 0 filters nothing.
    b.SetChannels((block + band) % 3);
    if (block % 6 == 0)
        b.SetFrequency(2000 + 100 * band + 10 * block);
}

void GainChangesInSomeBlocks(int block, int band, EqFilterBand& b)
{
    if (block % 3 == 0)
        b.SetGainDb(1.5 * band - 0.5 * block);
}

const Scenario kScenarios[] = {
    {"desk bands, stereo", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 40, DeskGlides},
    {"desk bands, mono", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 1, 40, DeskGlides},
    {"more bands than one pass takes", {kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowPass, kEqRbjHighPass, kEqRbjAllPass, kEqRbjBandPass}, 2, 30, DeskGlides},
    {"type changes", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 40, TypeChanges},
    {"channel counts", {kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf, kEqRbjHighShelf}, 2, 30, ChannelCounts},
    {"gain changes in some blocks", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 30, GainChangesInSomeBlocks},
};

struct Chain
{
    explicit Chain(const Scenario& scenario)
    {
        for (int type : scenario.types)
        {
            auto band = std::make_unique<EqFilterBand>();
            band->SetType(type);
            band->SetSampleRate(kRate);
            band->SetChannels(scenario.channels);
            pointers.push_back(band.get());
            bands.push_back(std::move(band));
        }
    }

    std::vector<std::unique_ptr<EqFilterBand>> bands;
    std::vector<EqFilterBand*> pointers;
};

TEST(EqFilterBandSeries, GivesWhatEachBandInTurnGivesBitForBit)
{
    for (const Scenario& scenario : kScenarios)
    {
        Chain series(scenario);
        Chain oneByOne(scenario);

        for (int block = 0; block < scenario.blocks; ++block)
        {
            const int n = kBlockLengths[block % std::size(kBlockLengths)];
            std::vector<double> seriesIo[2], oneByOneIo[2];
            for (int c = 0; c < 2; ++c)
            {
                seriesIo[c] = test_signals::Noise(n, static_cast<unsigned>(2 * block + c));
                oneByOneIo[c] = seriesIo[c];
            }
            double* seriesPointers[] = {seriesIo[0].data(), seriesIo[1].data()};
            double* oneByOnePointers[] = {oneByOneIo[0].data(), oneByOneIo[1].data()};

            for (std::size_t k = 0; k < scenario.types.size(); ++k)
            {
                scenario.change(block, static_cast<int>(k), *series.bands[k]);
                scenario.change(block, static_cast<int>(k), *oneByOne.bands[k]);
            }
            EqFilterBand::ProcessSeries(series.pointers.data(), static_cast<int>(series.pointers.size()), seriesPointers, n);
            for (EqFilterBand* band : oneByOne.pointers)
                band->Process(oneByOnePointers, n);

            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(dsp_test::SameBits(seriesIo[c], oneByOneIo[c])) << scenario.name << ", block " << block << ", channel " << c;
        }
    }
}

} // namespace
