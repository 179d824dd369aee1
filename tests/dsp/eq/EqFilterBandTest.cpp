/*
 * Checks EqFilterBand's observable behaviour: each type's settled response against closed-form
 * filters, how Q turns into bandwidth or slope, ignored type codes, glide timing, channel counts,
 * cleared histories, concurrent use and behaviour near half the sample rate. Most tests push a
 * signal through a fresh band with ProcessInBlocks in 256-sample blocks. Frequency responses come
 * from MeasureResponse, which correlates a steady sine once the 1024-sample glide and the start-up
 * transient are over. Other tests compare whole noise outputs bit for bit through Filtered, which
 * always uses the same seed so two configurations can be set side by side.
 */
#include "dsp/eq/EqFilterBand.h"

#include "platform/dspfilters/RBJ.h"
#include "tests/TestSignals.h"
#include "tests/FilterClosedForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace FilterClosedForms;

constexpr int kBlock = 256;
// Must equal the band's glide length: MeasureResponse skips it and the glide test uses it to find
// the first settled sample.
constexpr int kGlide = 1024;

struct Stereo
{
    std::vector<double> left;
    std::vector<double> right;
};

// The same seed always yields the same signal, so separate runs can be compared exactly.
Stereo Noise(int n, unsigned seed)
{
    auto noise = test_signals::StereoNoise(static_cast<size_t>(n), seed);
    return Stereo{std::move(noise[0]), std::move(noise[1])};
}

// Filters [begin, end) in place by offsetting both channel pointers; the last block shrinks to end
// - i, so begin 0 and end 1000 give blocks of 256, 256, 256 and 232.
void ProcessInBlocks(EqFilterBand& band, Stereo& signal, int begin, int end)
{
    for (int i = begin; i < end; i += kBlock)
    {
        double* io[] = {signal.left.data() + i, signal.right.data() + i};
        band.Process(io, std::min(kBlock, end - i));
    }
}

// Drives both channels with a sine at f (a multiple of 10 Hz) and returns
// channel 0's complex response over a tenth of a second of whole periods,
// taken once the glide and the start-up transient have died out.
Complex MeasureResponse(EqFilterBand& band, double f, int rate)
{
    // Samples before settle are discarded; at 48000 Hz the window is 4800 samples and total is
    // 14016.
    const int settle = kGlide + 8192;
    const int window = rate / 10;
    const int total = settle + window;
    const double w = 2.0 * kPi * f / rate;
    Stereo signal{std::vector<double>(total), std::vector<double>(total)};
    for (int n = 0; n < total; ++n)
        signal.left[n] = signal.right[n] = std::sin(w * n);
    // Copied before processing, because ProcessInBlocks overwrites the signal in place.
    const std::vector<double> input = signal.left;
    ProcessInBlocks(band, signal, 0, total);

    Complex in = 0.0;
    Complex out = 0.0;
    for (int n = settle; n < total; ++n)
    {
        // Over a whole number of periods the negative-frequency half of each sine sums to zero
        // against e^(-iwn): with f a multiple of 10 Hz and rate / 10 samples, 2w times the window
        // is a multiple of 2 pi.
        const Complex e = std::polar(1.0, -w * n);
        in += input[n] * e;
        out += signal.left[n] * e;
    }
    // Both sums hold only the component at w, so their ratio is the band's complex gain at f.
    return out / in;
}

// Bandwidth in octaves the band gives a Q-like value x: log2(g + sqrt(g - 1))
// with g = 1 + 1/(2 x^2).
double BandOctaves(double x)
{
    // For x = 0.4, g = 4.125 and log2(4.125 + sqrt(3.125)) = 2.559; for x = 1 it gives 1.14, the
    // figures kQCases use.
    const double g = 1.0 + 1.0 / (2.0 * x * x);
    return std::log2(g + std::sqrt(g - 1.0));
}

constexpr int kRate = 48000;
constexpr double kCorner = 1500.0;
constexpr double kGainDb = 9.0;
constexpr double kQ = 0.7;

void Configure(EqFilterBand& band, int code)
{
    band.SetSampleRate(kRate);
    band.SetFrequency(static_cast<int>(kCorner));
    band.SetGainDb(kGainDb);
    band.SetQ(kQ);
    band.SetType(code);
}

double WarpedAt(double f)
{
    return Warped(f, kCorner, kRate);
}

// A = 10^(gain / 40), whose square is the shelf's linear gain; 9 dB gives A of about 1.679.
const double kShelf = std::pow(10.0, kGainDb / 40.0);
constexpr double kExact = 1e-6;   // dB; the designs with exact functions
constexpr double kShelving = 0.2; // dB; the approximated shelving designs at this gain and Q

struct TypeCase
{
    int code;
    std::function<double(double f)> expected;
    double toleranceDb;
};

// The band-pass row takes its bandwidth from three times Q, while the band-stop and band shelf use
// Q as it stands.
const TypeCase kTypeCases[] = {
    {kEqRbjLowPass, [](double f) { return std::abs(RbjLowPass(WarpedAt(f), kQ)); }, kExact},
    {kEqButterLowPass1, [](double f) { return ButterworthLowPass(WarpedAt(f), 1); }, kExact},
    {kEqButterLowPass2, [](double f) { return ButterworthLowPass(WarpedAt(f), 2); }, kExact},
    {kEqButterLowPass3, [](double f) { return ButterworthLowPass(WarpedAt(f), 3); }, kExact},
    {kEqButterLowPass4, [](double f) { return ButterworthLowPass(WarpedAt(f), 4); }, kExact},
    {kEqRbjHighPass, [](double f) { return std::abs(RbjHighPass(WarpedAt(f), kQ)); }, kExact},
    {kEqButterHighPass1, [](double f) { return ButterworthHighPass(WarpedAt(f), 1); }, kExact},
    {kEqButterHighPass2, [](double f) { return ButterworthHighPass(WarpedAt(f), 2); }, kExact},
    {kEqButterHighPass3, [](double f) { return ButterworthHighPass(WarpedAt(f), 3); }, kExact},
    {kEqButterHighPass4, [](double f) { return ButterworthHighPass(WarpedAt(f), 4); }, kExact},
    {kEqRbjBandShelf, [](double f) { return std::abs(RbjBell(WarpedAt(f), kShelf, QFromOctaves(BandOctaves(kQ), kCorner, kRate))); }, kShelving},
    {kEqRbjLowShelf, [](double f) { return std::abs(RbjLowShelf(WarpedAt(f), kShelf, ShelfQ(kShelf, kQ))); }, kShelving},
    {kEqButterLowShelf2, [](double f) { return ButterworthLowShelf(WarpedAt(f), 2, kGainDb); }, kExact},
    {kEqRbjHighShelf, [](double f) { return std::abs(RbjHighShelf(WarpedAt(f), kShelf, ShelfQ(kShelf, kQ))); }, kShelving},
    {kEqButterHighShelf2, [](double f) { return ButterworthHighShelf(WarpedAt(f), 2, kGainDb); }, kExact},
    {kEqRbjBandPass, [](double f) { return std::abs(RbjBandPass(WarpedAt(f), QFromOctaves(BandOctaves(3.0 * kQ), kCorner, kRate))); }, kExact},
    {kEqRbjBandStop, [](double f) { return std::abs(RbjBandStop(WarpedAt(f), QFromOctaves(BandOctaves(kQ), kCorner, kRate))); }, kExact},
    {kEqButterLowPass8, [](double f) { return ButterworthLowPass(WarpedAt(f), 8); }, kExact},
    {kEqButterHighPass8, [](double f) { return ButterworthHighPass(WarpedAt(f), 8); }, kExact},
    {kEqRbjAllPass, [](double) { return 1.0; }, kExact},
};

// Also holds SetType's orders: Butterworth types 1-4, 6-9, 17 and 18 take
// their own, the Butterworth shelves keep order 2.
TEST(EqFilterBand, EachTypeSettlesOnItsClosedFormResponse)
{
    for (const TypeCase& c : kTypeCases)
        for (double f : {200.0, 900.0, 1400.0, 2600.0, 7000.0})
        {
            // A fresh band for every frequency, so no filter state or glide carries from one
            // measurement into the next.
            EqFilterBand band;
            Configure(band, c.code);
            EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, kRate))), Db(c.expected(f)), c.toleranceDb) << "type " << c.code << " at " << f << " Hz";
        }
}

TEST(EqFilterBand, AllPassShiftsThePhaseOfItsPrototype)
{
    for (double f : {400.0, 1500.0, 5000.0})
    {
        EqFilterBand band;
        Configure(band, kEqRbjAllPass);
        // The complex response is compared, not its magnitude, because an all-pass has magnitude 1
        // at every frequency and only the phase tells it apart.
        EXPECT_NEAR(std::abs(MeasureResponse(band, f, kRate) - RbjAllPass(WarpedAt(f), kQ)), 0.0, 1e-7) << f;
    }
}

TEST(EqFilterBand, NewBandFiltersAsTheDefaultBandShelfNotItsStoredSettings)
{
    const int rate = 44100;
    const double shelf = std::pow(10.0, -6.0 / 40.0);
    for (double f : {300.0, 1000.0, 2000.0, 3500.0, 9000.0})
    {
        // No setter is called; the expected bell is built from 44100 Hz, 2000 Hz, -6 dB and one
        // octave, and 0.05 dB covers the approximated shelving design.
        EqFilterBand band;
        const Complex expected = RbjBell(Warped(f, 2000.0, rate), shelf, QFromOctaves(1.0, 2000.0, rate));
        EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, rate))), Db(std::abs(expected)), 0.05) << f;
    }
}

struct QCase
{
    int code;
    double q;
    std::function<double(double f)> expected;
    double toleranceDb;
};

// Bandwidths as stated for the band: Q 0.4 gives 2.559 octaves on the band
// shelf (the textbook relation would give 3.02) and 0.953 on the band-pass.
const QCase kQCases[] = {
    {kEqRbjBandShelf, 0.4, [](double f) { return std::abs(RbjBell(WarpedAt(f), kShelf, QFromOctaves(2.559, kCorner, kRate))); }, 0.06},
    {kEqRbjBandShelf, 1.0, [](double f) { return std::abs(RbjBell(WarpedAt(f), kShelf, QFromOctaves(1.14, kCorner, kRate))); }, 0.06},
    {kEqRbjBandPass, 0.4, [](double f) { return std::abs(RbjBandPass(WarpedAt(f), QFromOctaves(0.953, kCorner, kRate))); }, 0.005},
    {kEqRbjBandStop, 0.707, [](double f) { return std::abs(RbjBandStop(WarpedAt(f), QFromOctaves(1.585, kCorner, kRate))); }, 0.005},
    {kEqRbjLowShelf, 0.4, [](double f) { return std::abs(RbjLowShelf(WarpedAt(f), kShelf, ShelfQ(kShelf, 0.4))); }, kShelving},
    {kEqRbjHighShelf, 0.4, [](double f) { return std::abs(RbjHighShelf(WarpedAt(f), kShelf, ShelfQ(kShelf, 0.4))); }, kShelving},
};

TEST(EqFilterBand, QBecomesBandwidthOrSlopeAsTheTypeTakesIt)
{
    for (const QCase& c : kQCases)
        for (double f : {500.0, 1000.0, 2000.0, 4000.0})
        {
            EqFilterBand band;
            Configure(band, c.code);
            band.SetQ(c.q);
            EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, kRate))), Db(c.expected(f)), c.toleranceDb) << "type " << c.code << " Q " << c.q << " at " << f << " Hz";
        }
}

constexpr unsigned kNoiseSeed = 3;

// Runs the same noise through a band set up by `configure` and returns both channels.
Stereo Filtered(const std::function<void(EqFilterBand&)>& configure, int n = 4096)
{
    EqFilterBand band;
    configure(band);
    Stereo signal = Noise(n, kNoiseSeed);
    ProcessInBlocks(band, signal, 0, n);
    return signal;
}

TEST(EqFilterBand, QLeavesTheButterworthTypesAlone)
{
    // Q 0.4 and Q 4.0 must give identical left-channel bits for each of these codes.
    for (int code : {1, 2, 3, 4, 6, 7, 8, 9, 12, 14, 17, 18})
    {
        const Stereo lowQ = Filtered([code](EqFilterBand& band) { Configure(band, code); band.SetQ(0.4); });
        const Stereo highQ = Filtered([code](EqFilterBand& band) { Configure(band, code); band.SetQ(4.0); });
        EXPECT_EQ(lowQ.left, highQ.left) << code;
    }
}

TEST(EqFilterBand, TypeCodesOutsideTheTableAreIgnored)
{
    const Stereo lowShelf = Filtered([](EqFilterBand& band) { Configure(band, kEqRbjLowShelf); });
    // Codes below zero and past the table must leave the low shelf in place, bit for bit.
    for (int code : {-1, 20, 1000})
    {
        const Stereo afterInvalid = Filtered([code](EqFilterBand& band) { Configure(band, kEqRbjLowShelf); band.SetType(code); });
        EXPECT_EQ(afterInvalid.left, lowShelf.left) << code;
    }
}

TEST(EqFilterBand, GainSetOnALowPassReachesAShelfSelectedLater)
{
    EqFilterBand band;
    Configure(band, kEqRbjLowPass);
    band.SetGainDb(12.0);
    const double f = 900.0;
    // While the type is a low-pass the 12 dB gain leaves the response unchanged.
    EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, kRate))), Db(std::abs(RbjLowPass(WarpedAt(f), kQ))), kExact);

    band.SetType(kEqRbjLowShelf);
    const double shelf = std::pow(10.0, 12.0 / 40.0);
    // The stored 12 dB takes effect once the shelf is chosen; 0.35 dB is allowed here against the
    // 0.2 dB used at 9 dB.
    EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, kRate))), Db(std::abs(RbjLowShelf(WarpedAt(f), shelf, ShelfQ(shelf, kQ)))), 0.35);
}

// Once the coefficients stop changing, the output obeys the target biquad's
// difference equation; the residual of that equation shows when a glide is done.
struct GlideCase
{
    const char* name;
    std::vector<std::pair<int, int>> frequencyChanges;   // (sample after the first change, Hz)
    // Offset of the last frequency change after start; the glide is timed from it.
    int lastChange;
    int targetHz;
};

const GlideCase kGlideCases[] = {
    {"single change", {{0, 4000}}, 0, 4000},
    {"change mid-glide restarts it", {{0, 4000}, {512, 2000}}, 512, 2000},
};

TEST(EqFilterBand, GlideSettlesExactly1024SamplesAfterTheLastChange)
{
    for (const GlideCase& c : kGlideCases)
    {
        EqFilterBand band;
        band.SetSampleRate(kRate);
        band.SetType(kEqRbjLowPass);
        band.SetQ(kQ);
        band.SetFrequency(1000);
        // The initial glide to 1000 Hz and its transient are over well before start, so only the
        // scripted changes remain.
        const int start = 4096;
        const int total = start + 4096;
        Stereo signal = Noise(total, 11);
        const std::vector<double> input = signal.left;
        ProcessInBlocks(band, signal, 0, start);

        int done = start;
        for (const auto& [at, hz] : c.frequencyChanges)
        {
            // Filtering stops just before each change sample, so the change lands exactly at start
            // + at; at 512 the second change falls halfway through the first glide.
            ProcessInBlocks(band, signal, done, start + at);
            done = start + at;
            band.SetFrequency(hz);
        }
        ProcessInBlocks(band, signal, done, total);

        Dsp::RBJ::Design::LowPass target;
        Dsp::Params params;
        params[0] = kRate;
        params[1] = c.targetHz;
        params[2] = kQ;
        target.setParams(params);
        const Dsp::Biquad& s = target.stages[0];
        // The target biquad's difference equation with a0 normalised to 1; it is zero only where
        // the output comes from the target coefficients alone.
        const auto residual = [&](int n) {
            const std::vector<double>& y = signal.left;
            return y[n] + s.a1 * y[n - 1] + s.a2 * y[n - 2] - (s.b0 * input[n] + s.b1 * input[n - 1] + s.b2 * input[n - 2]);
        };
        // One change gives 4096 + 0 + 1023 = 5119; the restarted glide gives 4096 + 512 + 1023 =
        // 5631.
        const int settled = start + c.lastChange + kGlide - 1;   // the first sample made with the target alone
        EXPECT_GT(std::abs(residual(settled + 1)), 1e-7) << c.name;   // still depends on the glide's last step
        for (int n = settled + 2; n < total; ++n)
            ASSERT_NEAR(residual(n), 0.0, 1e-12) << c.name << " at " << n - start;
    }
}

TEST(EqFilterBand, OneChannelLeavesTheSecondUntouchedAndItsFilterWaiting)
{
    // Three 1024-sample stretches; only the middle one runs with a single channel.
    const int n = 3 * 1024;
    const Stereo input = Noise(n, 5);

    EqFilterBand band;
    Configure(band, kEqRbjHighShelf);
    Stereo signal = input;
    ProcessInBlocks(band, signal, 0, 1024);
    band.SetChannels(1);
    ProcessInBlocks(band, signal, 1024, 2048);
    band.SetChannels(2);
    ProcessInBlocks(band, signal, 2048, n);

    // In the one-channel stretch the right channel must pass through untouched.
    for (int i = 1024; i < 2048; ++i)
        ASSERT_EQ(signal.right[i], input.right[i]) << i;

    // Channel 1's filter carries on from where it stopped, as if the middle block never came.
    EqFilterBand reference;
    Configure(reference, kEqRbjHighShelf);
    Stereo skipping = input;
    // Removing the middle stretch from both channels gives the reference's right filter the same
    // samples the band's second channel actually filtered.
    skipping.left.erase(skipping.left.begin() + 1024, skipping.left.begin() + 2048);
    skipping.right.erase(skipping.right.begin() + 1024, skipping.right.begin() + 2048);
    ProcessInBlocks(reference, skipping, 0, n - 1024);
    for (int i = 2048; i < n; ++i)
        ASSERT_EQ(signal.right[i], skipping.right[i - 1024]) << i;
}

TEST(EqFilterBand, NoChannelsProcessesNothing)
{
    const Stereo input = Noise(1024, kNoiseSeed);
    // SetChannels(0) comes after Configure; both channels must come back equal to the input bit
    // for bit.
    const Stereo output = Filtered([](EqFilterBand& band) { Configure(band, kEqRbjBandShelf); band.SetChannels(0); }, 1024);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);
}

// Bands of other instances update and process on another thread all the
// while; a change still applies in the very block it arrives in, exactly as
// it does for a band alone.
TEST(EqFilterBand, ChangeAppliesInItsBlockWhileOtherBandsUpdate)
{
    constexpr int kBlocks = 200;
    // Setting frequency and gain before every block starts a new glide each time, so every block
    // is processed mid-glide.
    auto run = [](EqFilterBand& band) {
        Configure(band, kEqRbjBandShelf);
        Stereo signal = Noise(kBlocks * kBlock, 13);
        for (int block = 0; block < kBlocks; ++block)
        {
            band.SetFrequency(500 + 100 * block);
            band.SetGainDb(block % 2 == 0 ? 6.0 : -6.0);
            ProcessInBlocks(band, signal, block * kBlock, (block + 1) * kBlock);
        }
        return signal;
    };
    EqFilterBand alone;
    const Stereo expected = run(alone);

    std::atomic<bool> stop{false};
    std::atomic<int> otherUpdates{0};
    std::thread otherInstance([&] {
        EqFilterBand other;
        Configure(other, kEqRbjBandShelf);
        std::vector<double> left(1), right(1);
        double* io[] = {left.data(), right.data()};
        for (int i = 0; !stop; ++i)
        {
            other.SetGainDb(i % 2 == 0 ? 3.0 : -3.0);
            other.SetFrequency(1000 + i % 100);
            other.Process(io, 1);
            ++otherUpdates;
        }
    });
    // Waits for the other thread's first 1000 updates, so the contended run starts while the other
    // instance is busy.
    while (otherUpdates < 1000)
        std::this_thread::yield();
    EqFilterBand contended;
    const Stereo actual = run(contended);
    stop = true;
    otherInstance.join();

    // The contended run must match the undisturbed one exactly, not just closely.
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.right, expected.right);
}

} // namespace

namespace {

// A band whose histories went non-finite and were cleared filters on exactly
// as a band that heard silence instead, mid-glide included, for each of the
// types the desk uses.
TEST(EqFilterBand, ClearedHistoriesFilterAsAfterSilence)
{
    for (EqFilterType type : {kEqRbjLowShelf, kEqRbjHighShelf, kEqRbjBandShelf})
    {
        SCOPED_TRACE(static_cast<int>(type));
        EqFilterBand cleared, silent;
        for (EqFilterBand* band : {&cleared, &silent})
        {
            band->SetSampleRate(48000);
            band->SetType(type);
            band->SetFrequency(1000);
            band->SetGainDb(12.0);
        }
        // The left channel carries a NaN at sample 7 among ones and the right is all infinity, so
        // both channels' histories turn non-finite.
        std::vector<double> poisonL(256, 1.0), poisonR(256, std::numeric_limits<double>::infinity());
        poisonL[7] = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> zerosL(256, 0.0), zerosR(256, 0.0);
        double* poison[] = {poisonL.data(), poisonR.data()};
        double* zeros[] = {zerosL.data(), zerosR.data()};
        cleared.Process(poison, 256);
        silent.Process(zeros, 256);
        // Both bands are still inside the 1024-sample glide their setters began, so the later
        // blocks check the cleared band mid-glide.
        cleared.ClearHistories();

        // One fixed seed, and both bands get identical copies of every block.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int block = 0; block < 8; ++block)
        {
            std::vector<double> l(256), r(256);
            for (size_t k = 0; k < l.size(); ++k)
            {
                l[k] = noise(random);
                r[k] = noise(random);
            }
            std::vector<double> l2 = l, r2 = r;
            double* a[] = {l.data(), r.data()};
            double* b[] = {l2.data(), r2.data()};
            cleared.Process(a, 256);
            silent.Process(b, 256);
            ASSERT_EQ(l, l2) << "block " << block;
            ASSERT_EQ(r, r2) << "block " << block;
        }
    }
}

// The bell a band shelf stands for, in dB at f: the analogue one at its
// centre, with the Q its octaves give without the digital prewarp.
double AnalogBellDb(double f, double centre, double gainDb, double octaves)
{
    // The analogue bandwidth-to-Q relation with no prewarp; 2.559 octaves gives sinh(0.887) of
    // about 1.008 and q of about 0.496.
    const double q = 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * octaves));
    return Db(std::abs(RbjBell(f / centre, std::pow(10.0, gainDb / 40.0), q)));
}

struct EdgeCase
{
    int rate;
    int hz;
    double gainDb;
};

// The desk's peak band at its highest frequencies at low rates: at or
// beyond half the rate, and between a quarter and half of it.
constexpr EdgeCase kEdgeBells[] = {
    {8000, 5000, 15.0}, {8000, 5000, -15.0}, {8000, 4000, 15.0},   {11025, 5000, 15.0},
    {11025, 5000, -15.0}, {8000, 3000, 15.0}, {16000, 5000, 15.0},
};

TEST(EqFilterBand, BellNearOrBeyondHalfTheRateLeavesLowFrequenciesAsItsAnalogBell)
{
    // BandOctaves turns this Q into 2.559 octaves.
    constexpr double kDeskPeakQ = 0.4;
    for (const EdgeCase& c : kEdgeBells)
    {
        // Only frequencies far below each bell centre are checked, against the analogue bell
        // within 0.15 dB.
        for (const double f : {100.0, 200.0})
        {
            EqFilterBand band;
            band.SetSampleRate(c.rate);
            band.SetType(kEqRbjBandShelf);
            band.SetFrequency(c.hz);
            band.SetGainDb(c.gainDb);
            band.SetQ(kDeskPeakQ);
            EXPECT_NEAR(Db(std::abs(MeasureResponse(band, f, c.rate))),
                        AnalogBellDb(f, c.hz, c.gainDb, BandOctaves(kDeskPeakQ)), 0.15)
                << c.rate << " Hz, bell at " << c.hz << " Hz, " << c.gainDb << " dB, f " << f;
        }
    }
}

// Shelves and bells set near, at and beyond half the rate: a tone just
// below half the rate has died away 60 dB 50 ms after it stops.
TEST(EqFilterBand, RingOutNearHalfTheRateFallsSixtyDecibelsWithinFiftyMilliseconds)
{
    constexpr int kRate8k = 8000;
    // Settings run from below half of 8000 Hz up to five times the rate.
    for (const int code : {kEqRbjBandShelf, kEqRbjLowShelf, kEqRbjHighShelf})
        for (const int hz : {3600, 3990, 4000, 5000, 8000, 12000, 40000})
            for (const double gainDb : {15.0, -15.0})
            {
                EqFilterBand band;
                band.SetSampleRate(kRate8k);
                band.SetType(code);
                band.SetFrequency(hz);
                band.SetGainDb(gainDb);
                band.SetQ(0.4);
                // With one channel the run lambda hands Process a single channel pointer.
                band.SetChannels(1);
                const auto run = [&](std::vector<double>& samples) {
                    for (size_t i = 0; i < samples.size(); i += kBlock)
                    {
                        double* io[] = {samples.data() + i};
                        band.Process(io, static_cast<int>(std::min<size_t>(kBlock, samples.size() - i)));
                    }
                };
                // 1e-3 in amplitude is the 60 dB fall; the probe tone is 0.495 x 8000 = 3960 Hz.
                EXPECT_LT(test_signals::RingOutPeak(run, 0.495 * kRate8k, kRate8k, 4000, 400, 800), 1e-3)
                    << "type " << code << " at " << hz << " Hz, " << gainDb << " dB";
            }
}

} // namespace
