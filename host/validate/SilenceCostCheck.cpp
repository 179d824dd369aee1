#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "host/validate/ValidationChecks.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kFrames = 512;
constexpr int kSignalBlocks = 10;
// The filters behind a signal take about two seconds of silence at 4X to
// decay into the subnormal range, where arithmetic without the flush to
// zero is several times slower; blocks from then on are timed.
constexpr int kUntimedSilentBlocks = 240;
constexpr int kTimedBlocks = 260;
// Silence costs no more than a signal when subnormal numbers are flushed (a
// ratio near 1); a lost flush makes it cost 2.5 to 3 times as much by then,
// and more later. The bound leaves a busy machine room, all the more as
// each ratio is taken between two blocks timed one right after the other.
constexpr double kLargestCostRatio = 1.75;

double ProcessSeconds(PluginUnderTest& instance)
{
    const auto start = std::chrono::steady_clock::now();
    instance.Process(kFrames);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::string Ratio(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(2);
    text << std::fixed << value;
    return text.str();
}

} // namespace

void CheckSilenceCost(ValidationContext& context)
{
    const std::string check = "silence costs no more than a signal";
    // At 4X, where the oversampling filters add the most state to decay.
    PluginUnderTest silent(context.factory, context.loop);
    PluginUnderTest playing(context.factory, context.loop);
    for (PluginUnderTest* instance : {&silent, &playing})
        instance->Plugin().SetParameter(ParameterId(instance->Plugin(), "Oversampling"), 2.0 / 3.0);
    if (!silent.Start(kRate, 2, kFrames) || !playing.Start(kRate, 2, kFrames))
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    // Block by block, in turns, each going first every other block, so that
    // what the machine does meanwhile falls on both.
    std::vector<double> ratios;
    const int blocks = kSignalBlocks + kUntimedSilentBlocks + kTimedBlocks;
    for (int block = 0; block < blocks; ++block)
    {
        silent.FillTestSignal(kFrames, block < kSignalBlocks ? 0.5 : 0.0);
        playing.FillTestSignal(kFrames, 0.5);
        double silentTime = 0.0;
        double playingTime = 0.0;
        if (block % 2 == 0)
        {
            silentTime = ProcessSeconds(silent);
            playingTime = ProcessSeconds(playing);
        }
        else
        {
            playingTime = ProcessSeconds(playing);
            silentTime = ProcessSeconds(silent);
        }
        if (block >= kSignalBlocks + kUntimedSilentBlocks)
            ratios.push_back(silentTime / playingTime);
    }
    context.Tally(silent);
    context.Tally(playing);
    const double ratio = Median(ratios);
    const std::string found = "a block of silence after a signal costs " + Ratio(ratio) +
                              " times a block of signal at 4X (at most " + Ratio(kLargestCostRatio) + ")";
    ratio <= kLargestCostRatio ? context.report.Pass(check, found) : context.report.Fail(check, found);
}
