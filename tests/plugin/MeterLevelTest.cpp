#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tests/TestSignals.h"
#include "tests/plugin/PluginTestHost.h"

// The levels the page's meters receive for sines of known level, worked out
// from the detector's definition: the rectified signal raised by 3.9 dB
// through two equal one-pole followers that reach -60 dB of a step in
// 300 ms, the largest value of a block in dB, plus the plug-in's 10 dB.

namespace {

using namespace plugin_test;

constexpr double kRate = 48000.0;
constexpr int kBlockFrames = 480;
constexpr double kLeftHz = 997.0;
constexpr double kRightHz = 1499.0;
constexpr int kSettleFrames = 72000;
constexpr int kTransientFrames = 4800;

constexpr double kDetectorGainDb = 3.9;
constexpr double kLevelOffsetDb = 10.0;
const double kFollowerCoefficient = std::pow(0.001, 1.0 / (kRate * 0.3));

// Settled: the followers pass the mean of the rectified sine, 2/pi of its
// peak, and leave of its ripple (at twice the sine's frequency) less than
// 0.001 dB.
constexpr double kSettledToleranceDb = 1e-3;
// While the followers move, the ripple's own start adds up to 0.002 dB.
constexpr double kMovingToleranceDb = 1e-2;

double SettledLevelDb(double amplitudeDb)
{
    return amplitudeDb + kDetectorGainDb + 20.0 * std::log10(2.0 / kPi) + kLevelOffsetDb;
}

// Of a constant input that starts with both followers at rest, the fraction
// the second has reached after `samples` samples: 1 - c^n (1 + n (1 - c)).
double RiseFraction(int samples)
{
    const double c = kFollowerCoefficient;
    return 1.0 - std::pow(c, samples) * (1.0 + samples * (1.0 - c));
}

// The fraction of a settled value the second follower still holds `samples`
// samples into silence: c^n (1 + n (1 - c)).
double FallFraction(int samples)
{
    const double c = kFollowerCoefficient;
    return std::pow(c, samples) * (1.0 + samples * (1.0 - c));
}

// The tag and value of a "SCVFD(tag, value)" script; none for any other.
std::optional<std::pair<int, double>> MeterCall(std::string_view script)
{
    constexpr std::string_view kPrefix = "SCVFD(";
    if (!script.starts_with(kPrefix) || !script.ends_with(")"))
        return std::nullopt;
    const char* end = script.data() + script.size() - 1;
    int tag = 0;
    double value = 0.0;
    const auto [comma, tagError] = std::from_chars(script.data() + kPrefix.size(), end, tag);
    if (tagError != std::errc() || end - comma < 2 || std::string_view(comma, 2) != ", ")
        return std::nullopt;
    const auto [last, valueError] = std::from_chars(comma + 2, end, value, std::chars_format::fixed);
    if (valueError != std::errc() || last != end)
        return std::nullopt;
    return std::pair{tag, value};
}

// An instance whose output is its input times the two gains: both sections
// off, no oversampling.
struct MeteredInstance
{
    MeteredInstance() : t(kRate, kBlockFrames)
    {
        t.Edit(kMixerEnabled, 0.0);
        t.Edit(kTapeEnabled, 0.0);
        t.Edit(kOversampling, 0.0);
    }

    // Blocks of a sine per channel, left and right at their own levels;
    // each channel's phase runs on from the last call.
    void PlaySines(double leftDb, double rightDb, int frames)
    {
        const double peaks[] = {std::pow(10.0, leftDb / 20.0), std::pow(10.0, rightDb / 20.0)};
        const double hz[] = {kLeftHz, kRightHz};
        for (int start = 0; start < frames; start += kBlockFrames)
        {
            Block input = Silence(kBlockFrames);
            for (size_t c = 0; c < 2; ++c)
                for (int k = 0; k < kBlockFrames; ++k)
                    input[c][static_cast<size_t>(k)] =
                        peaks[c] * std::sin(2.0 * kPi * hz[c] * static_cast<double>(frame + k) / kRate);
            t.Process(std::move(input));
            frame += kBlockFrames;
        }
    }

    void PlaySilence(int frames)
    {
        for (int start = 0; start < frames; start += kBlockFrames)
            t.Process(Silence(kBlockFrames));
    }

    // The value of each meter tag as one idle tick sends it to the page.
    std::map<int, double> PageMeters()
    {
        RecordingPage page;
        t.plugin->AttachPage(&page);
        t.plugin->GetIdleTimer().onTimer();
        t.plugin->DetachPage();
        std::map<int, double> values;
        for (const std::string& script : page.scripts)
            if (const std::optional<std::pair<int, double>> meter = MeterCall(script))
                values[meter->first] = meter->second;
        return values;
    }

    TestInstance t;
    long frame = 0;
};

struct SettledCase
{
    const char* name;
    double inputGainDb;
    bool compensation;
    double outputGainDb; // without compensation
    double leftDb;
    double rightDb;
};

TEST(MeterLevels, SettledSinesReachThePageAtTheirMeanRectifiedLevelPlusTheOffsets)
{
    const SettledCase cases[] = {
        {"unity gains", 0.0, true, 0.0, -6.0, -20.0},
        {"input raised, output compensated", 6.0, true, 0.0, -12.0, -30.0},
        {"input lowered, output raised", -12.0, false, 3.0, -3.0, -40.0},
        {"quiet", 0.0, true, 0.0, -70.0, -90.0},
    };
    for (const SettledCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeteredInstance m;
        m.t.Edit(kGainCompensation, c.compensation ? 1.0 : 0.0);
        m.t.Edit(kInputGain, c.inputGainDb);
        if (!c.compensation)
            m.t.Edit(kOutputGain, c.outputGainDb);
        const double outputGainDb = c.compensation ? -c.inputGainDb : c.outputGainDb;
        m.PlaySines(c.leftDb, c.rightDb, kSettleFrames);

        // The input meters read after the input gain, the output meters the
        // outputs.
        const std::map<int, double> meters = m.PageMeters();
        ASSERT_EQ(meters.size(), 4u);
        EXPECT_NEAR(meters.at(kMeterInputLeft), SettledLevelDb(c.leftDb + c.inputGainDb), kSettledToleranceDb);
        EXPECT_NEAR(meters.at(kMeterInputRight), SettledLevelDb(c.rightDb + c.inputGainDb), kSettledToleranceDb);
        EXPECT_NEAR(meters.at(kMeterOutputLeft), SettledLevelDb(c.leftDb + c.inputGainDb + outputGainDb),
                    kSettledToleranceDb);
        EXPECT_NEAR(meters.at(kMeterOutputRight), SettledLevelDb(c.rightDb + c.inputGainDb + outputGainDb),
                    kSettledToleranceDb);
    }
}

TEST(MeterLevels, ASineRisesAndFallsAtTheFollowersPace)
{
    constexpr double kLeftDb = -6.0;
    constexpr double kRightDb = -18.0;
    // The largest value of the last block: its last sample while rising,
    // its first while falling.
    const double rise = 20.0 * std::log10(RiseFraction(kTransientFrames));
    const double fall = 20.0 * std::log10(FallFraction(kTransientFrames - kBlockFrames + 1));

    MeteredInstance m;
    m.PlaySines(kLeftDb, kRightDb, kTransientFrames);
    const std::map<int, double> rising = m.PageMeters();
    ASSERT_EQ(rising.size(), 4u);
    for (const int tag : {kMeterInputLeft, kMeterOutputLeft})
        EXPECT_NEAR(rising.at(tag), SettledLevelDb(kLeftDb) + rise, kMovingToleranceDb) << "tag " << tag;
    for (const int tag : {kMeterInputRight, kMeterOutputRight})
        EXPECT_NEAR(rising.at(tag), SettledLevelDb(kRightDb) + rise, kMovingToleranceDb) << "tag " << tag;

    m.PlaySines(kLeftDb, kRightDb, kSettleFrames);
    m.PlaySilence(kTransientFrames);
    const std::map<int, double> falling = m.PageMeters();
    ASSERT_EQ(falling.size(), 4u);
    for (const int tag : {kMeterInputLeft, kMeterOutputLeft})
        EXPECT_NEAR(falling.at(tag), SettledLevelDb(kLeftDb) + fall, kMovingToleranceDb) << "tag " << tag;
    for (const int tag : {kMeterInputRight, kMeterOutputRight})
        EXPECT_NEAR(falling.at(tag), SettledLevelDb(kRightDb) + fall, kMovingToleranceDb) << "tag " << tag;
}

} // namespace
