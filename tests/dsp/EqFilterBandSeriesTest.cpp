#include "dsp/EqFilterBand.h"

#include "tests/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// ProcessSeries must give what Process on each band in turn gives, bit for
// bit, whatever mix of steady and gliding bands, types and channel counts a
// block meets. Two identical chains run the same script, one each way.
namespace {

constexpr int kRate = 96000;
// Lengths cycle through these: empty and one-sample blocks, and lengths that
// end glides part-way through a block.
constexpr int kBlockLengths[] = {512, 1, 0, 300, 1024, 77, 2048};

// Holds the bands' shared update lock from another thread while it lives,
// as another instance's band would.
class BusyUpdateLock
{
public:
    BusyUpdateLock()
        : holder([this] {
              std::unique_lock lock(EqFilterBand::sUpdateMutex);
              std::unique_lock state(mutex);
              held = true;
              changed.notify_all();
              changed.wait(state, [this] { return released; });
          })
    {
        std::unique_lock state(mutex);
        changed.wait(state, [this] { return held; });
    }
    ~BusyUpdateLock()
    {
        {
            std::lock_guard state(mutex);
            released = true;
        }
        changed.notify_all();
        holder.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    std::thread holder;
};

// One band's settings before a block; the script calls it for every band.
using Change = void (*)(int block, int band, EqFilterBand&);

struct Scenario
{
    const char* name;
    std::vector<int> types;   // one band per entry, in processing order
    int channels;
    int blocks;
    Change change;
    bool (*updateLockBusy)(int block);
};

bool NeverBusy(int)
{
    return false;
}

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

void ChangesWhileLockBusy(int block, int band, EqFilterBand& b)
{
    if (block % 3 == 0)
        b.SetGainDb(1.5 * band - 0.5 * block);
}

bool LockBusyInSomeBlocks(int block)
{
    return block % 3 != 2;
}

const Scenario kScenarios[] = {
    {"desk bands, stereo", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 40, DeskGlides, NeverBusy},
    {"desk bands, mono", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 1, 40, DeskGlides, NeverBusy},
    {"more bands than one pass takes", {kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowPass, kEqRbjHighPass, kEqRbjAllPass, kEqRbjBandPass}, 2, 30, DeskGlides, NeverBusy},
    {"type changes", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 40, TypeChanges, NeverBusy},
    {"channel counts", {kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf, kEqRbjHighShelf}, 2, 30, ChannelCounts, NeverBusy},
    {"update lock busy", {kEqRbjHighShelf, kEqRbjHighShelf, kEqRbjLowShelf, kEqRbjBandShelf, kEqRbjLowShelf}, 2, 30, ChangesWhileLockBusy, LockBusyInSomeBlocks},
};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); });
}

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
            {
                std::unique_ptr<BusyUpdateLock> busy;
                if (scenario.updateLockBusy(block))
                    busy = std::make_unique<BusyUpdateLock>();
                EqFilterBand::ProcessSeries(series.pointers.data(), static_cast<int>(series.pointers.size()), seriesPointers, n);
                for (EqFilterBand* band : oneByOne.pointers)
                    band->Process(oneByOnePointers, n);
            }

            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(SameBits(seriesIo[c], oneByOneIo[c])) << scenario.name << ", block " << block << ", channel " << c;
        }
    }
}

} // namespace
