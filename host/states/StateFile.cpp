/*
 * Reads and writes plug-in states as either framed bytes or a .json document, converting between
 * them. Reading normalises VST2 chunks and bare length-prefixed documents to VST3 framing
 * elsewhere, and turns a bare JSON file into VST3 framing here, moving its "bypass" member into
 * the trailing word. Writing a .json name does the reverse and lays the document out one member
 * and one parameter per line; other names get the bytes as given. Every write goes through
 * PendingFile, and WriteStateFileOrKeep retries into a new file in the temporary or working folder
 * when the target fails.
 */
#include "host/states/StateFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "host/common/HostError.h"
#include "host/common/PendingFile.h"
#include "host/states/StateFraming.h"
#include "host/common/TextCase.h"

namespace {
// Far more than any state of this plug-in; keeps a wrong file from being
// read into memory whole.
constexpr std::uintmax_t kMaxStateBytes = 1 << 20;
constexpr size_t kWordBytes = 4;
const char* const kBypassKey = "bypass";
constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Little-endian: 0x01020304 becomes 04 03 02 01 from `at`; the caller sizes `bytes` so the four
// bytes fit.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word)
{
    for (size_t byte = 0; byte < kWordBytes; ++byte)
        bytes[at + byte] = static_cast<uint8_t>(word >> (8 * byte));
}

// Length, document and bypass word, and nothing else.
bool IsJsonFileName(const std::string& path)
{
    // The extension is compared lower-cased, so "Preset.JSON" is written as a document too.
    return LowerCaseExtension(path) == ".json";
}

bool BeginsWithByteOrderMark(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= std::size(kByteOrderMark) &&
           std::equal(std::begin(kByteOrderMark), std::end(kByteOrderMark), bytes.begin());
}

// The bytes hold a bare document: they begin, after a byte-order mark and
// JSON white space, with '{'.
bool IsDocument(const std::vector<uint8_t>& bytes)
{
    // A byte-order mark is skipped here so that such a file is still recognised as a document and
    // gets its own message from FramedFromDocument rather than being passed on as unknown bytes.
    const auto start = bytes.begin() + (BeginsWithByteOrderMark(bytes) ? std::size(kByteOrderMark) : 0);
    // Only the four bytes JSON counts as white space are skipped.
    const auto first = std::find_if_not(start, bytes.end(),
                                        [](uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    return first != bytes.end() && *first == '{';
}

std::vector<uint8_t> FramedFromDocument(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (BeginsWithByteOrderMark(bytes))
    {
        throw HostError("state file '" + path + "' begins with a byte-order mark, which JSON does not allow; " +
                        "save it as UTF-8 without one");
    }
    nlohmann::json document;
    try
    {
        // The nesting limit applies here; its StateNestingError is no JSON exception and goes on
        // to ReadStateFile, which names the file.
        document = ParseStateDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    catch (const nlohmann::json::exception& error)
    {
        throw HostError("state file '" + path + "' is not valid JSON: " + JsonErrorText(error));
    }
    uint32_t bypass = 0;
    // The bypass switch leaves the document because the framed form carries it as its last word; a
    // missing member gives 0.
    if (document.contains(kBypassKey))
    {
        if (!document[kBypassKey].is_boolean())
            throw HostError("state file '" + path + "': \"bypass\" must be true or false");
        bypass = document[kBypassKey].get<bool>() ? 1 : 0;
        document.erase(kBypassKey);
    }
    // Re-serialised compactly, so the framed document is what the parser understood, not the
    // file's own spacing.
    const std::string text = document.dump();
    // Example: a 20-byte document gives 28 bytes, length word 20 at the front and the bypass word
    // at the end.
    std::vector<uint8_t> framed(kWordBytes + text.size() + kWordBytes);
    PutWord(framed, 0, static_cast<uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), framed.begin() + kWordBytes);
    PutWord(framed, framed.size() - kWordBytes, bypass);
    return framed;
}

// One member per line and one array element (a parameter) per line: short
// enough to read whole, plain enough to edit.
std::string Layout(const nlohmann::json& document)
{
    std::string text = "{\n";
    size_t member = 0;
    for (auto it = document.begin(); it != document.end(); ++it)
    {
        text += "  ";
        // The key goes through the JSON serialiser so quotes and escapes in it come out right.
        text += nlohmann::json(it.key()).dump();
        text += ": ";
        if (it->is_array())
        {
            text += "[\n";
            for (size_t element = 0; element < it->size(); ++element)
            {
                text += "    ";
                text += (*it)[element].dump();
                text += element + 1 < it->size() ? ",\n" : "\n";
            }
            text += "  ]";
        }
        else
        {
            text += it->dump();
        }
        // A comma after every member but the last, as JSON requires.
        text += ++member < document.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}

std::string DocumentFromFramed(const std::vector<uint8_t>& state)
{
    const std::optional<std::string> text = FramedDocumentText(state);
    if (!text)
        throw HostError("the plug-in's state is not framed as a VST3 state");
    nlohmann::json document = nlohmann::json::parse(*text);
    // FramedDocumentText succeeded, so the state is framed and FramedBypass has a value; "bypass"
    // is added as true or false.
    document[kBypassKey] = *FramedBypass(state);
    return Layout(document);
}

// A new, empty file of this process in `folder` for a state meant for
// `target`: "vellumbra-<name>-XXXXXX<extension>". Empty when none can be made.
std::string NewFileFor(const std::filesystem::path& folder, const std::string& target)
{
    // Example: target "out/My.json" gives stem "My", extension ".json" and pattern
    // "<folder>/vellumbra-My-XXXXXX.json"; mkstemps replaces the six X's and leaves the suffix,
    // whose length it is given.
    const std::filesystem::path name = std::filesystem::path(target).filename();
    const std::string stem = name.stem().empty() ? "state" : name.stem().string();
    const std::string extension = name.extension().string();
    std::string pattern = (folder / ("vellumbra-" + stem + "-XXXXXX" + extension)).string();
    const int descriptor = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (descriptor < 0)
        return {};
    // Only the name is needed: the descriptor is closed and WriteStateFile opens the file again by
    // path.
    close(descriptor);
    return pattern;
}

} // namespace

std::vector<uint8_t> ReadStateFile(const std::string& path)
{
    std::error_code error;
    // The error_code overloads make a missing or unreadable path fall through to these messages
    // instead of throwing filesystem errors.
    if (std::filesystem::is_directory(path, error))
        throw HostError("cannot read state file '" + path + "': it is a folder");
    if (!std::filesystem::is_regular_file(path, error))
        throw HostError("cannot read state file '" + path + "': no such file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw HostError("cannot read state file '" + path + "': " + error.message());
    // The size is checked before anything is read, so a large wrong file is never loaded.
    if (size > kMaxStateBytes)
        throw HostError("'" + path + "' is not a plug-in state: it is far too large");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading stops at end of file; a failure without end of file means the read itself broke.
    if (!in.eof() && in.fail())
        throw HostError("cannot read state file '" + path + "'");
    try
    {
        // Framing is tested first, so a VST3 state whose length word happens to begin with the
        // byte '{' stays as it is.
        if (!IsVst3Framed(bytes) && IsDocument(bytes))
            return FramedFromDocument(path, bytes);
        // The same limit for the document inside every framing.
        FramedStateDocument(bytes);
    }
    catch (const StateNestingError& error)
    {
        throw HostError("state file '" + path + "' " + error.what());
    }
    return bytes;
}

std::vector<std::string> StateParameterNames(const std::vector<uint8_t>& saved)
{
    std::vector<std::string> names;
    std::optional<nlohmann::json> document;
    try
    {
        document = FramedStateDocument(saved);
    }
    catch (const StateNestingError&)
    {
        // A too deeply nested document yields no names, as an unreadable one does.
        return names;
    }
    if (!document)
        return names;
    for (const auto& element : StateParameters(*document))
    {
        // Elements that are not objects or whose "name" is not a string are skipped, not reported.
        if (element.is_object() && element.contains("name") && element["name"].is_string())
            names.push_back(element["name"].get<std::string>());
    }
    return names;
}

void WriteStateFile(const std::string& path, const std::vector<uint8_t>& state, bool bypassed,
                    const std::function<void()>& beforeInPlace)
{
    PendingFile file(path);
    if (IsJsonFileName(path))
    {
        // A VST2 chunk or bare document becomes VST3 framing with bypass word 0 before the bypass
        // flag is applied.
        std::vector<uint8_t> framed = AsVst3State(state);
        // `bypassed` can only switch the word on; a state already marked bypassed stays so when it
        // is false.
        if (bypassed && IsVst3Framed(framed))
            PutWord(framed, framed.size() - kWordBytes, 1);
        const std::string text = DocumentFromFramed(framed);
        file.Write(text.data(), text.size());
    }
    else
    {
        // Any other name gets the bytes exactly as given; `bypassed` plays no part there.
        file.Write(state.data(), state.size());
    }
    file.Commit(beforeInPlace);
}

void WriteStateFileOrKeep(const std::string& path, const std::vector<uint8_t>& state, bool bypassed)
{
    std::string why;
    try
    {
        WriteStateFile(path, state, bypassed);
        return;
    }
    catch (const HostError& failure)
    {
        why = failure.what();
    }
    // The error_code makes a failing temp_directory_path or current_path return an empty path,
    // which the loop skips.
    std::error_code error;
    for (const std::filesystem::path& folder :
         {std::filesystem::temp_directory_path(error), std::filesystem::current_path(error)})
    {
        const std::string kept = folder.empty() ? std::string() : NewFileFor(folder, path);
        if (kept.empty())
            continue;
        try
        {
            WriteStateFile(kept, state, bypassed);
        }
        catch (const HostError&)
        {
            // A partly written keep file is removed before the next folder is tried.
            std::filesystem::remove(kept, error);
            continue;
        }
        // Success here is still an error for the caller: the target itself was not written.
        throw HostError(why + "; the state is kept in '" + kept + "'");
    }
    throw HostError(why + "; the state could not be kept in the temporary or the working folder either");
}
