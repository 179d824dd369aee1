/*
 * Runs the command-line host. `RunHost` parses the arguments, `Run` dispatches the command, and
 * each escaping error becomes one line on `err` plus an exit status. Help, version and generate
 * need no plug-in, and validate needs only the module path. Every other command loads the module,
 * hosts the plug-in on a `RunLoop` and applies any state file and `--set` values. Only then does
 * it render, report, save state, edit or bridge. Writers hold their file until `Finish`, which
 * runs an announcement just before the file takes its name.
 */
#include "host/commands/RunHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/audiofiles/AudioFileReader.h"
#include "host/audiofiles/AudioFileWriter.h"
#include "host/hosting/AudioThread.h"
#include "host/commands/BridgeCommand.h"
#include "host/commands/CommandLine.h"
#include "host/commands/DemoSignal.h"
#include "host/commands/EditCommand.h"
#include "host/common/HostError.h"
#include "host/commands/HostUsage.h"
#include "host/hosting/HostedPlugin.h"
#include "host/commands/OfflineRenderer.h"
#include "host/audiofiles/OutputFormat.h"
#include "host/hosting/ParameterLookup.h"
#include "host/forms/PluginModule.h"
#include "host/commands/PluginReport.h"
#include "host/common/ProgressBar.h"
#include "host/commands/RenderSummary.h"
#include "host/hosting/RunLoop.h"
#include "host/hosting/SettingsInTurn.h"
#include "host/states/StateDocumentFault.h"
#include "host/states/StateFile.h"
#include "host/states/StateFraming.h"
#include "host/validate/Validate.h"

namespace {

// Sample rate at which info and save-state let the plug-in take its settings.
constexpr double kSettleSampleRate = 48000.0;
// The sample format generate keeps where the output's format holds it.
constexpr int kGeneratedFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_24;

// The titles come in the order `Parameters()` gives them; both the unknown-name check and the
// fault explanation match names against them.
std::vector<std::string> ParameterTitles(const HostedPlugin& plugin)
{
    std::vector<std::string> titles;
    for (const ParameterDescription& parameter : plugin.Parameters())
        titles.push_back(parameter.title);
    return titles;
}

// The plug-in passes over names it does not know; a hand-edited state
// should not lose a setting to a typing error unnoticed.
void WarnOfUnknownNames(const std::string& path, const std::vector<uint8_t>& state, const HostedPlugin& plugin,
                        std::ostream& err)
{
    const std::vector<std::string> titles = ParameterTitles(plugin);
    // Each name in the state is searched linearly among the titles; a name that matches nothing
    // only warns and does not fail the command.
    for (const std::string& name : StateParameterNames(state))
    {
        if (std::find(titles.begin(), titles.end(), name) == titles.end())
        {
            // Quoted as JSON writes it: control characters in a file's name
            // are shown, not sent to the terminal.
            const std::string quoted =
                nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            err << "vellumbra-host: warning: '" << path << "' gives a value for " << quoted
                << ", which is no parameter of " << plugin.Description().name << "; it was ignored\n";
        }
    }
}

void ApplyStateAndSettings(const HostOptions& options, HostedPlugin& plugin, std::ostream& err)
{
    if (!options.stateToLoad.empty())
    {
        // The checks run in order: the framing is checked first, then the plug-in tries the bytes.
        // Only if the plug-in refuses does `StateDocumentFault` work out a reason to show.
        const auto bytes = ReadStateFile(options.stateToLoad);
        // With an empty fault, the message ends after the plug-in's name.
        const auto refusal = [&](const std::string& fault) {
            return HostError("'" + options.stateToLoad + "' is not a state of " + plugin.Description().name +
                             (fault.empty() ? "" : ": " + fault));
        };
        const std::string framingFault = StateFramingFault(bytes);
        if (!framingFault.empty())
            throw refusal(framingFault);
        try
        {
            plugin.LoadState(bytes);
        }
        catch (const HostError&)
        {
            // The plug-in's own `HostError` is replaced by one that names the file and the fault
            // found in the document.
            throw refusal(StateDocumentFault(bytes, ParameterTitles(plugin)));
        }
        // Reached only after a successful load.
        WarnOfUnknownNames(options.stateToLoad, bytes, plugin, err);
    }
    // Settings come after the state, so a `--set` value wins over the same parameter in the state
    // file.
    const ParameterLookup lookup(plugin);
    for (const auto& [name, text] : options.parameterSettings)
    {
        const ParameterDescription& parameter = lookup.Find(name);
        plugin.HoldSetting(parameter.id, lookup.NormalizedFromText(parameter, text));
    }
}

// What a command printed is part of its result: output lost to a full device
// fails it. `consequence` says what became of its file.
void FlushStandardOutput(std::ostream& out, const std::string& consequence = {})
{
    // The flush comes first so that buffered text has actually been written before `fail()` is
    // read.
    out.flush();
    if (out.fail())
        throw HostError("cannot write to standard output" + consequence);
}

// Reports a file written; runs just before the file moves into place, so
// that a report that cannot be given leaves an earlier file as it was.
std::function<void()> Announcement(std::ostream& out, const std::string& path, const std::string& details = {})
{
    // `out` is captured by reference and must outlive the callback; `path` and `details` are
    // copied.
    return [&out, path, details] {
        out << "wrote " << path << details << "\n";
        FlushStandardOutput(out, "; '" + path + "' was not written, an earlier file of that name is unchanged");
    };
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    // The `error_code` overload returns false instead of throwing, for example when the output
    // does not exist yet.
    return std::filesystem::equivalent(a, b, error);
}

// The output is as long as the input; the plug-in's own tail (which it
// gives as practically endless) is rendered only as far as --tail asks.
int64_t TailFrames(const HostOptions& options, int sampleRate)
{
    // Rounded to the nearest frame: 2.5 s at 44100 Hz gives 110250 frames, and 0 s gives none.
    return static_cast<int64_t>(options.tailSeconds * sampleRate + 0.5);
}

void Render(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out, std::ostream& err)
{
    // The reader opens before the same-file check, so a missing input is reported first.
    AudioFileReader reader(options.inputPath);
    if (SameFile(options.inputPath, options.outputPath))
    {
        throw HostError("the output '" + options.outputPath + "' would overwrite the input");
    }
    const int rate = reader.SampleRate();
    const int channels = reader.Channels();
    StartProcessingWithSettings(loop, plugin, rate, channels, options.blockSize);
    // Latency is read only once processing has started at the file's rate and channel count. It is
    // then passed to the renderer.
    const vst3::uint32 latency = plugin.Latency();
    const int64_t tail = TailFrames(options, rate);

    // The input length plus the tail; it also sizes the progress bar.
    const int64_t expectedFrames = reader.Frames() + tail;
    const int format = FormatHolding(
        options.outputPath, OutputFormatFor(options.outputPath, options.sampleFormat, reader.Format(), rate, channels),
        expectedFrames, channels);
    AudioFileWriter writer(options.outputPath, rate, channels, format);
    // `kOn` always shows the bar, while `kAuto` leaves it to `ProgressBar::WantedFor`.
    const bool showProgress = options.progress == HostOptions::Progress::kOn ||
                              (options.progress == HostOptions::Progress::kAuto &&
                               ProgressBar::WantedFor(stderr, expectedFrames, rate));
    ProgressBar progress(stderr, expectedFrames, rate, showProgress);

    // Wall time brackets only the render itself, not the setup, so the real-time factor measures
    // processing.
    const auto start = std::chrono::steady_clock::now();
    OfflineRenderer renderer(plugin.Processor(), {channels, options.blockSize, latency, tail});
    OfflineRenderer::Result result;
    // The render runs on the audio thread; `result` is filled there through the by-reference
    // capture before `RunOnAudioThread` returns.
    RunOnAudioThread(loop, [&] {
        result = renderer.Render(reader, writer, [&progress](int64_t written) { progress.Update(written); });
    });
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    progress.Finish();
    plugin.StopProcessing();

    RenderSummary summary;
    summary.outputFrames = result.outputFrames;
    summary.sampleRate = rate;
    summary.channels = channels;
    summary.latency = latency;
    summary.wallSeconds = wall.count();
    summary.inputPeaks = result.input.Peaks();
    summary.outputPeaks = result.output.Peaks();
    summary.clippedSamples = writer.ClippedSamples();
    summary.outputFormat = FormatName(format) + " output";
    summary.outputHoldsFloat = ContainerHoldsFloat(format);
    summary.outputNanSamples = result.output.NanSamples();
    summary.outputInfiniteSamples = result.output.InfiniteSamples();
    summary.firstNonFiniteFrame = result.output.FirstNonFiniteFrame();
    // NaN and infinite input samples are reported as one count.
    summary.inputNonFiniteSamples = result.input.NanSamples() + result.input.InfiniteSamples();
    // The summary is printed before the file is kept or refused, so its numbers show either way.
    out << FormatRenderSummary(summary) << "\n";
    // Samples that are no numbers make the file useless: it is not kept.
    if (HasNonFiniteOutput(summary))
    {
        throw HostError(NonFiniteOutputText(summary) + "; '" + options.outputPath +
                        "' was not written, an earlier file of that name is unchanged");
    }
    if (summary.clippedSamples > 0)
        err << "vellumbra-host: " << ClippingWarning(summary) << "\n";
    // The file is finished only after the summary and any warning have been given.
    writer.Finish(Announcement(out, options.outputPath));
}

void Generate(const HostOptions& options, std::ostream& out)
{
    // Rounded to the nearest frame, as with the tail: 2 s at 44100 Hz gives 88200 frames.
    const auto frames = static_cast<int64_t>(options.seconds * options.sampleRate + 0.5);
    const int format = FormatHolding(options.outputPath,
                                     OutputFormatFor(options.outputPath, options.sampleFormat, kGeneratedFormat,
                                                     options.sampleRate, options.channels),
                                     frames, options.channels);
    AudioFileWriter writer(options.outputPath, options.sampleRate, options.channels, format);
    DemoSignal signal(options.sampleRate, options.channels, frames);
    std::vector<std::vector<double>> buffers(static_cast<size_t>(options.channels),
                                             std::vector<double>(4096));
    std::vector<double*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    // The loop ends when `Read` returns 0, after writing each chunk of up to 4096 frames per
    // channel.
    while (const int64_t count = signal.Read(pointers.data(), 4096))
        writer.Write(pointers.data(), count);
    std::ostringstream details;
    details << " (" << options.seconds << " s, " << options.channels << " ch, " << options.sampleRate << " Hz)";
    writer.Finish(Announcement(out, options.outputPath, details.str()));
}

int Run(const HostOptions& options, std::ostream& out, std::ostream& err)
{
    if (options.command == HostOptions::Command::kHelp)
    {
        out << HostUsage();
        return 0;
    }
    if (options.command == HostOptions::Command::kVersion)
    {
        out << HostVersion() << "\n";
        return 0;
    }
    // Generate returns before any plug-in module is opened.
    if (options.command == HostOptions::Command::kGenerate)
    {
        Generate(options, out);
        return 0;
    }
    const std::string modulePath = options.modulePath.empty() ? PluginModule::DefaultPath() : options.modulePath;
    if (options.command == HostOptions::Command::kValidate)
        return ValidateModule(modulePath, out);
    PluginModule module(modulePath);
    RunLoop loop;
    HostedPlugin plugin(module.Factory(), &loop);
    // Applied before the switch, so render, info, save-state, edit and bridge all see the loaded
    // state and the `--set` values.
    ApplyStateAndSettings(options, plugin, err);
    switch (options.command)
    {
    case HostOptions::Command::kRender:
        Render(options, loop, plugin, out, err);
        break;
    case HostOptions::Command::kInfo:
        // A short start and stop at 48000 Hz in stereo lets the plug-in take its held settings
        // before it is reported or saved.
        StartProcessingWithSettings(loop, plugin, kSettleSampleRate, 2, options.blockSize);
        plugin.StopProcessing();
        PrintPluginReport(plugin, out);
        break;
    case HostOptions::Command::kSaveState:
        StartProcessingWithSettings(loop, plugin, kSettleSampleRate, 2, options.blockSize);
        plugin.StopProcessing();
        WriteStateFile(options.outputPath, plugin.SaveState(), plugin.Bypassed(),
                       Announcement(out, options.outputPath));
        break;
    case HostOptions::Command::kEdit:
        // Edit answers its own exit status instead of 0.
        return RunEditCommand(options, loop, plugin, out);
    case HostOptions::Command::kBridge:
        RunBridgeCommand(options, loop, plugin, out);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

int RunHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    try
    {
        const int status = Run(ParseCommandLine(arguments), out, err);
        // Output lost on the final flush still fails a command that otherwise succeeded.
        FlushStandardOutput(out);
        return status;
    }
    catch (const UsageError& error)
    {
        err << "vellumbra-host: " << error.what() << " (see vellumbra-host --help)\n";
        return 2;
    }
    catch (const HostError& error)
    {
        err << "vellumbra-host: " << error.what() << "\n";
    }
    catch (const std::bad_alloc&)
    {
        err << "vellumbra-host: out of memory\n";
    }
    catch (const std::exception& error)
    {
        err << "vellumbra-host: unexpected failure: " << error.what() << "\n";
    }
    // Every failure other than wrong usage ends with status 1.
    return 1;
}
