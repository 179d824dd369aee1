#include "host/commands/BridgeCommand.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>
#include <unistd.h>

#include "host/common/HostError.h"
#include "host/hosting/HostedEditor.h"
#include "host/common/PendingFile.h"
#include "host/commands/RealTimePlayer.h"
#include "host/hosting/SettingsInTurn.h"
#include "host/states/StateFraming.h"

namespace {

constexpr unsigned kBridgeDpi = 96;
constexpr auto kLongestWait = std::chrono::milliseconds(50);

// The web view of the bridge: the page goes to a file, scripts to the
// printer, and the lines from outside play the page's part.
class BridgeWebView final : public webview::WebView, public webview::WebViewFactory
{
public:
    BridgeWebView(std::string pagePath, const std::function<void(const std::string&)>& printLine)
        : pagePath(std::move(pagePath)), printLine(printLine)
    {
    }

    unsigned WindowDpi() override { return kBridgeDpi; }
    webview::WebView* CreateWebView(webview::WebViewListener& owner, int, int, float) override
    {
        if (listener != nullptr)
            return nullptr;
        listener = &owner;
        return this;
    }
    void DestroyWebView(webview::WebView*) override { listener = nullptr; }

    // What the browser brings itself.
    void AddScriptAtDocumentStart(const char*) override {}
    void SetBounds(int, int, int, int, float) override {}

    void LoadPageFromText(const char* html) override
    {
        std::ofstream page(pagePath, std::ios::binary | std::ios::trunc);
        page.write(html, static_cast<std::streamsize>(std::strlen(html)));
        pageWritten = static_cast<bool>(page.flush());
    }
    // Whether the last page the editor loaded reached its file.
    bool PageWritten() const { return pageWritten; }
    void EvaluateJavaScript(const char* script) override { printLine(script); }

    void PageLoaded()
    {
        if (listener != nullptr)
            listener->OnPageLoaded();
    }
    void PageMessage(const std::string& json)
    {
        if (listener != nullptr)
            listener->OnPageMessage(json.c_str());
    }

private:
    std::string pagePath;
    const std::function<void(const std::string&)>& printLine;
    webview::WebViewListener* listener = nullptr;
    bool pageWritten = true;
};

// Lines of the input, read on a thread of their own so that the main thread
// can serve its timers while it waits.
class LineReader
{
public:
    explicit LineReader(std::istream& in) : thread([this, &in] { Read(in); }) {}
    ~LineReader() { thread.join(); }

    // Waits up to `longest` for lines; false once the input has ended and
    // every line was taken.
    bool Take(std::deque<std::string>& taken, std::chrono::milliseconds longest)
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, longest, [this] { return !lines.empty() || ended; });
        taken.swap(lines);
        return !(ended && taken.empty());
    }

private:
    void Read(std::istream& in)
    {
        std::string line;
        while (std::getline(in, line))
        {
            std::lock_guard lock(mutex);
            lines.push_back(line);
            arrived.notify_one();
        }
        std::lock_guard lock(mutex);
        ended = true;
        arrived.notify_one();
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::string> lines;
    bool ended = false;
    std::thread thread;
};

// How long the main thread may wait for input before a timer is due.
std::chrono::milliseconds WaitForTimers(const RunLoop& loop)
{
    const auto untilDue = loop.TimeUntilNextDue();
    if (!untilDue)
        return kLongestWait;
    return std::chrono::ceil<std::chrono::milliseconds>(*untilDue);
}

// The state document: the text behind the state's 32-bit length.
std::string StateDocument(const HostedPlugin& plugin)
{
    // In the VST3 framing whatever the form: a VST2 bank holds it deeper.
    const std::vector<vst3::uint8> state = AsVst3State(plugin.SaveState());
    const std::optional<uint32_t> length = StateWordAt(state, 0);
    if (!length)
        return {};
    return std::string(reinterpret_cast<const char*>(state.data()) + 4, std::min<size_t>(*length, state.size() - 4));
}

// The plain values in index order, exactly as the plug-in holds them: from
// its state document, which lists every parameter in that order.
std::string PlainValuesJson(const HostedPlugin& plugin)
{
    const nlohmann::json document = nlohmann::json::parse(StateDocument(plugin), nullptr, false);
    nlohmann::json values = nlohmann::json::array();
    for (const auto& param : StateParameters(document))
        values.push_back(param.value("value", 0.0));
    return values.dump();
}

// "set <index> <normalized>"; false when the line is not that.
bool ParseSet(const std::string& line, vst3::ParamID& id, double& value)
{
    const char* begin = line.data() + 4;
    const char* end = line.data() + line.size();
    auto [afterId, idError] = std::from_chars(begin, end, id);
    if (idError != std::errc() || afterId == end || *afterId != ' ')
        return false;
    auto [afterValue, valueError] = std::from_chars(afterId + 1, end, value);
    return valueError == std::errc() && afterValue == end;
}

} // namespace

void RunBridge(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::istream& in,
               const std::function<void(const std::string&)>& printLine, std::ostream& err)
{
    // Before anything runs: the page is what the bridge is for.
    PendingFile::CheckWritable(options.pagePath);
    LoopSignal signal = LoadLoopSignal(options.inputPath);
    const int channels = static_cast<int>(signal.channels.size());
    StartProcessingWithSettings(loop, plugin, signal.sampleRate, channels, options.blockSize);
    RealTimePlayer player(plugin.Processor(), std::move(signal), options.blockSize);

    BridgeWebView window(options.pagePath, printLine);
    HostedEditor editor(plugin.Controller());
    editor.Open(window);
    if (!window.PageWritten())
        throw HostError("could not write the page to '" + options.pagePath + "'");

    LineReader reader(in);
    std::deque<std::string> lines;
    while (reader.Take(lines, std::min(kLongestWait, WaitForTimers(loop))))
    {
        loop.FireDueTimers();
        for (const std::string& line : lines)
        {
            vst3::ParamID id = 0;
            double value = 0.0;
            if (line.starts_with("{"))
                window.PageMessage(line);
            else if (line == "loaded")
                window.PageLoaded();
            else if (line == "close")
                editor.Close();
            else if (line == "values")
                printLine("// values " + PlainValuesJson(plugin));
            else if (line == "state")
                printLine("// state " + StateDocument(plugin));
            else if (line.starts_with("set ") && ParseSet(line, id, value))
            {
                plugin.Controller().setParamNormalized(id, value);
                player.QueueChange(id, value);
            }
            else if (!line.empty())
                err << "vellumbra-host: bridge: unknown line '" << line << "'\n";
        }
        lines.clear();
        loop.FireDueTimers();
    }
    editor.Close();
}

void RunBridgeCommand(const HostOptions& options, RunLoop& loop, HostedPlugin& plugin, std::ostream& out)
{
    if (&out != &std::cout)
    {
        RunBridge(options, loop, plugin, std::cin, [&out](const std::string& line) { out << line << '\n' << std::flush; },
                  std::cerr);
        return;
    }
    // Lines go to a copy of standard output; the plug-in's own writes to
    // standard output land on standard error and cannot break a line.
    std::cout.flush();
    std::fflush(stdout);
    const int lines = dup(STDOUT_FILENO);
    if (lines < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        throw HostError("standard output cannot be set aside for the page's lines");
    auto print = [lines](const std::string& line) {
        const std::string text = line + '\n';
        for (size_t written = 0; written < text.size();)
        {
            const ssize_t n = write(lines, text.data() + written, text.size() - written);
            if (n <= 0)
                return;
            written += static_cast<size_t>(n);
        }
    };
    try
    {
        RunBridge(options, loop, plugin, std::cin, print, std::cerr);
    }
    catch (...)
    {
        dup2(lines, STDOUT_FILENO);
        close(lines);
        throw;
    }
    dup2(lines, STDOUT_FILENO);
    close(lines);
}
