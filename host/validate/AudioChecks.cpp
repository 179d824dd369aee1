/*
 * Runs the plug-in's audio checks. Each check builds fresh PluginUnderTest instances from the
 * context's factory and loop, starts them at a rate, channel count and maximum block size, and
 * feeds them test signal block by block. It then judges whether processing succeeds and the output
 * stays finite, and in places whether it stays under a loudness bound. Random block sizes and
 * parameter values come from context.random. Each used instance goes to context.Tally, and each
 * check ends with one Pass, Fail or Skip under its name, listing the faults it found.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "host/hosting/AudioThread.h"
#include "host/allocations/AllocationCounter.h"
#include "host/validate/ValidationChecks.h"

namespace {

// NaN and infinity appear among both the refused rates and the hostile parameter values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A 0.5 signal through every gain at its top stays far below this.
constexpr double kLoudestOutput = 1e4;

// Rates a host may run at: the common ones from 8000 to 384000 Hz and some
// that no host would choose.
const double kServedRates[] = {8000,   11025,  16000,  22050,    32000,   44100, 48000, 88200, 96000,
                               176400, 192000, 352800, 384000,   8001,    12345.678, 44099.5, 100000,
                               250000, 383999};
// Rates below 8000 Hz, above 768000 Hz or not finite are to be refused, where
// the format can refuse.
const double kRefusedRates[] = {0, -48000, 1234.5678, 7999, 768001, 1e12, kNaN, kInfinity};

// Joins items with ", ": the first item gets no separator because text is still empty, so {"a",
// "b"} gives "a, b" and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string Number(double value)
{
    std::ostringstream text;
    // The classic locale keeps a dot as the decimal point whatever the user's locale; at the
    // default precision of six significant digits, 12345.678 prints as "12345.7".
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Processes blocks of test signal; false at the first block that fails or
// gives output that is not finite or too loud.
bool RunBlocks(PluginUnderTest& instance, long blocks, int blockSize, double amplitude = 0.5)
{
    // Stops at the first bad block, so later blocks never run.
    for (long block = 0; block < blocks; ++block)
    {
        instance.FillTestSignal(blockSize, amplitude);
        if (!instance.Process(blockSize) || !instance.OutputFinite(blockSize) ||
            instance.OutputPeak(blockSize) > kLoudestOutput)
            return false;
    }
    return true;
}

// The same for seconds of signal at rate.
bool RunSignal(PluginUnderTest& instance, double seconds, double rate, int blockSize, double amplitude = 0.5)
{
    // The frames round down to whole blocks and one block is added, so at least the given seconds
    // are covered: 0.25 s at 44100 Hz is 11025 frames, 21 whole blocks of 512, then 22 blocks.
    return RunBlocks(instance, static_cast<long>(seconds * rate) / blockSize + 1, blockSize, amplitude);
}

// Every parameter's value for one block: mostly in range, some the host
// should never send.
double FuzzValue(std::mt19937& random)
{
    // Ten equally likely picks: 0 to 8 index this table and 9 draws uniformly from [0, 1). So six
    // draws in ten are NaN, infinite, negative or above 1.
    static const double kHostile[] = {kNaN, -1.0, 2.0, -kInfinity, kInfinity, 0.0, 1.0, 1e300, -0.0};
    std::uniform_int_distribution<int> pick(0, 9);
    const int choice = pick(random);
    if (choice < static_cast<int>(std::size(kHostile)))
        return kHostile[choice];
    return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

} // namespace

void CheckSampleRates(ValidationContext& context)
{
    const std::string check = "sample rates";
    std::vector<std::string> faults;
    for (double rate : kServedRates)
    {
        // Defaults (0 Hz), then no oversampling with the peak band where low
        // rates meet half the rate.
        for (double peakHz : {0.0, 3950.0, 4000.0, 4500.0, 5000.0})
        {
            // A fresh instance per rate and peak, so no setting carries over from the run before.
            PluginUnderTest instance(context.factory, context.loop);
            if (peakHz > 0.0)
            {
                HostedPlugin& plugin = instance.Plugin();
                const vst3::ParamID peak = ParameterId(plugin, "Peak Frequency");
                plugin.SetParameter(ParameterId(plugin, "Oversampling"), 0.0);
                plugin.SetParameter(peak, plugin.Normalized(peak, peakHz));
            }
            // Refusing a rate from the served list is itself a fault; a rate that is taken then
            // runs a louder 0.9 signal.
            if (!instance.Start(rate, 2, 512))
                faults.push_back(Number(rate) + " Hz refused");
            else if (!RunSignal(instance, 0.25, rate, 512, 0.9))
                faults.push_back(Number(rate) + " Hz" + (peakHz > 0.0 ? ", peak at " + Number(peakHz) + " Hz" : "") +
                                 " gives output that is not finite");
            context.Tally(instance);
            // Above 10000 Hz half the rate lies beyond the highest peak tried, so only the first
            // nonzero peak (3950 Hz) runs. For example, 48000 Hz tries the defaults and 3950 Hz,
            // while 8000 Hz tries all five.
            if (peakHz > 0.0 && rate > 2.0 * 5000.0)
                break;
        }
    }
    // A format with no way to refuse a rate (VST2) must still give finite
    // output at it.
    int unrefusable = 0;
    // Refusing these rates is the expected outcome. An instance that refuses is skipped without a
    // tally, and only one that starts is run and judged.
    for (double rate : kRefusedRates)
    {
        PluginUnderTest instance(context.factory, context.loop);
        if (!instance.Start(rate, 2, 512))
            continue;
        ++unrefusable;
        if (!RunBlocks(instance, 20, 512))
            faults.push_back(Number(rate) + " Hz accepted, with output that is not finite");
        context.Tally(instance);
    }
    // The refused count is the list's size less the rates taken, so with none taken this reads "19
    // rates served, 8 refused".
    std::string tried = std::to_string(std::size(kServedRates)) + " rates served, " +
                        std::to_string(std::size(kRefusedRates) - unrefusable) + " refused";
    if (unrefusable > 0)
        tried += ", " + std::to_string(unrefusable) + " taken by a format that cannot refuse, output finite";
    faults.empty() ? context.report.Pass(check, tried) : context.report.Fail(check, Join(faults));
}

void CheckBlockSizes(ValidationContext& context)
{
    const std::string check = "block sizes";
    std::vector<std::string> faults;
    // Sizes on either side of the powers of two, up to the 8192 that Start announces, plus 0
    // frames.
    const int fixed[] = {1, 2, 3, 17, 64, 511, 512, 513, 1000, 4096, 8191, 8192, 0};
    for (int channels : {1, 2})
    {
        PluginUnderTest instance(context.factory, context.loop);
        if (!instance.Start(48000, channels, 8192))
        {
            faults.push_back("set-up for 8192 frames refused");
            continue;
        }
        std::vector<int> sizes(std::begin(fixed), std::end(fixed));
        std::uniform_int_distribution<int> size(0, 8192);
        // Every tenth added size (i = 0, 10, …, 50) is 0, and the rest are uniform in 0 to 8192
        // inclusive. So six more empty blocks join the 60.
        for (int i = 0; i < 60; ++i)
            sizes.push_back(i % 10 == 0 ? 0 : size(context.random));
        for (int frames : sizes)
        {
            instance.FillTestSignal(frames, 0.5);
            if (!instance.Process(frames) || !instance.OutputFinite(frames))
                faults.push_back(std::to_string(frames) + " frames, " + std::to_string(channels) + " channels");
        }
        context.Tally(instance);
    }
    // A host that announces single frames.
    PluginUnderTest single(context.factory, context.loop);
    // A maximum block of one frame: 0.05 s at 44100 Hz is 2205 frames, run as 2206 blocks of one
    // frame.
    if (!single.Start(44100, 2, 1) || !RunSignal(single, 0.05, 44100, 1))
        faults.push_back("blocks of one frame at most");
    context.Tally(single);
    faults.empty() ? context.report.Pass(check, "1 to 8192 frames and 60 random sizes, 0 included")
                   : context.report.Fail(check, Join(faults));
}

void CheckParameterFuzz(ValidationContext& context)
{
    const std::string check = "parameter fuzz";
    PluginUnderTest instance(context.factory, context.loop);
    if (!instance.Start(48000, 2, 1024))
    {
        context.report.Fail(check, "set-up refused");
        return;
    }
    // A reference into the plug-in's list, used inside the audio-thread lambda while the instance
    // is alive.
    const auto& parameters = instance.Plugin().Parameters();
    std::uniform_int_distribution<int> size(0, 1024);
    int failedBlocks = 0;
    constexpr int kBlocks = 400;
    // On an audio thread, while the main thread serves the plug-in's timers.
    RunOnAudioThread(context.loop, [&] {
        for (int block = 0; block < kBlocks; ++block)
        {
            vst3::ParameterChanges changes;
            // Each parameter gets its own fuzzed value at offset 0 of every block.
            for (const ParameterDescription& parameter : parameters)
                changes.AddPoint(parameter.id, 0, FuzzValue(context.random));
            // Sizes from 0 to the 1024 given to Start. Unlike RunBlocks, a failed block is counted
            // and the loop goes on.
            const int frames = size(context.random);
            instance.FillTestSignal(frames, 0.5);
            if (!instance.Process(frames, &changes) || !instance.OutputFinite(frames))
                ++failedBlocks;
        }
    });
    context.Tally(instance);
    const std::string tried = std::to_string(kBlocks) + " blocks, " + std::to_string(parameters.size()) +
                              " parameters each, NaN, infinite, negative and above 1 among the values";
    failedBlocks == 0 ? context.report.Pass(check, tried)
                      : context.report.Fail(check, std::to_string(failedBlocks) + " of " + tried +
                                                       " gave output that is not finite");
}

void CheckSilence(ValidationContext& context)
{
    const std::string check = "silence";
    std::vector<std::string> faults;
    for (int channels : {1, 2})
        for (double oversampling : {0.0, 1.0 / 3.0, 2.0 / 3.0})
            for (double routing : {0.0, 1.0})
            {
                PluginUnderTest instance(context.factory, context.loop);
                HostedPlugin& plugin = instance.Plugin();
                // Oversampling and routing are set before Start. Oversampling takes normalized 0,
                // 1/3 and 2/3, reported times three as 0, 1 and 2.
                plugin.SetParameter(ParameterId(plugin, "Oversampling"), oversampling);
                plugin.SetParameter(ParameterId(plugin, "Routing"), routing);
                if (!instance.Start(44100, channels, 512))
                {
                    faults.push_back("set-up refused");
                    continue;
                }
                bool clean = true;
                // 20 blocks of 0.5 signal, then 180 blocks of silence, which is 92160 frames or
                // about 2.09 s at 44100 Hz. The first bad block ends the loop.
                for (int block = 0; block < 200 && clean; ++block)
                {
                    instance.FillTestSignal(512, block < 20 ? 0.5 : 0.0);
                    // Output is judged only from block 20 on, where the input is silence, and with
                    // OutputFinite's second argument set.
                    clean = instance.Process(512) && (block < 20 || instance.OutputFinite(512, true));
                }
                if (!clean)
                    faults.push_back(std::to_string(channels) + " channels, oversampling " +
                                     Number(oversampling * 3) + ", routing " + Number(routing));
                context.Tally(instance);
            }
    faults.empty() ? context.report.Pass(check, "2 s of silence after a signal: no NaN, infinity or subnormal out")
                   : context.report.Fail(check, Join(faults));
}

void CheckHeapCalls(ValidationContext& context)
{
    const std::string check = "heap calls on the audio thread";
    // Skips the check when allocations are not counted.
    if (!CountedAllocations::Available())
    {
        context.report.Skip(check, "not counted in a sanitizer build");
        return;
    }
    // No audio runs here; the check reports the context's own counts of heap calls and blocks.
    const long calls = context.HeapCalls();
    const std::string counted = std::to_string(calls) + " in " + std::to_string(context.Blocks()) + " blocks";
    calls == 0 ? context.report.Pass(check, counted) : context.report.Fail(check, counted);
}
