/*
 * Recognises the byte layouts a state may come in: VST3 ([length][document][bypass word]), a bare
 * [length][document], and a VST2 chunk with an 8-byte header holding either one program or a bank
 * of named slots. AsVst3State converts the latter two to VST3 form with a zero bypass word and
 * leaves anything else untouched; the other functions read the document text and bypass word from
 * VST3 form only. All words are 32-bit little-endian, read by StateWordAt. Documents are parsed
 * with a nesting limit, and StateFramingFault describes why bytes fit none of the layouts.
 */
#include "host/states/StateFraming.h"

namespace {

// The header the framework's VST2 layer writes in front of its chunks.
constexpr uint32_t kVst2ChunkMagic = 0x70666674;
// Program and bank parsing both begin right after these 8 header bytes.
constexpr size_t kVst2HeaderSize = 8;
constexpr size_t kBypassWordSize = 4;

// The length of a [length][document] at position when it lies within bytes.
std::optional<size_t> StateSizeAt(const std::vector<uint8_t>& bytes, size_t position)
{
    const std::optional<uint32_t> length = StateWordAt(bytes, position);
    // A word was read at `position`, so at least 4 bytes remain and the subtraction cannot wrap.
    if (!length || *length > bytes.size() - position - 4)
        return std::nullopt;
    // Example: a length word of 10 gives 14, the word plus its document.
    return 4 + static_cast<size_t>(*length);
}

// The state of a VST2 program chunk, or of the first filled slot of a bank.
std::optional<std::vector<uint8_t>> Vst2State(const std::vector<uint8_t>& bytes)
{
    // A program chunk is the header followed by one [length][document] filling the rest exactly.
    const std::optional<size_t> program = StateSizeAt(bytes, kVst2HeaderSize);
    if (program && kVst2HeaderSize + *program == bytes.size())
        return std::vector<uint8_t>(bytes.begin() + kVst2HeaderSize, bytes.end());
    size_t position = kVst2HeaderSize;
    // Otherwise a bank: slots of [name length][name][filled byte], a filled one followed by
    // [length][document].
    while (const std::optional<uint32_t> nameLength = StateWordAt(bytes, position))
    {
        position += 4;
        // Using >= keeps the filled byte after the name within the bytes.
        if (*nameLength >= bytes.size() - position)
            return std::nullopt;
        position += *nameLength;
        const bool filled = bytes[position++] != 0;
        // An empty slot carries no state, so the next word is read as the following slot's name
        // length.
        if (!filled)
            continue;
        const std::optional<size_t> size = StateSizeAt(bytes, position);
        if (!size)
            return std::nullopt;
        // Only the first filled slot is taken; a filled slot that overruns the bytes ends the
        // search with nothing.
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(position),
                                    bytes.begin() + static_cast<long>(position + *size));
    }
    return std::nullopt;
}

} // namespace

std::optional<uint32_t> StateWordAt(const std::vector<uint8_t>& bytes, size_t position)
{
    // The first test keeps the subtraction from wrapping when `position` lies past the end.
    if (position > bytes.size() || bytes.size() - position < 4)
        return std::nullopt;
    // The top byte is widened before its shift so it never lands in an int's sign bit; bytes 0A 00
    // 00 00 read as 10.
    return bytes[position] | bytes[position + 1] << 8 | bytes[position + 2] << 16 |
           static_cast<uint32_t>(bytes[position + 3]) << 24;
}

const nlohmann::json& StateParameters(const nlohmann::json& document)
{
    // A static empty array lets a reference be returned for any document without a "params" array.
    static const nlohmann::json none = nlohmann::json::array();
    if (!document.is_object())
        return none;
    const auto params = document.find("params");
    return params != document.end() && params->is_array() ? *params : none;
}

StateNestingError::StateNestingError()
    : std::runtime_error("nests its values more than " + std::to_string(kMaxStateNesting) +
                         " levels deep; a state has 3")
{
}

nlohmann::json ParseStateDocument(std::string_view text)
{
    // Checked as each object or array opens, so a too deep document is refused before its inner
    // parts are read.
    const auto withinNesting = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxStateNesting)
            throw StateNestingError();
        return true;
    };
    return nlohmann::json::parse(text, withinNesting);
}

std::optional<nlohmann::json> FramedStateDocument(const std::vector<uint8_t>& bytes)
{
    const std::optional<std::string> text = FramedDocumentText(AsVst3State(bytes));
    if (!text)
        return std::nullopt;
    try
    {
        return ParseStateDocument(*text);
    }
    catch (const nlohmann::json::exception&)
    {
        return std::nullopt;
    }
}

std::vector<uint8_t> AsVst3State(const std::vector<uint8_t>& bytes)
{
    std::optional<std::vector<uint8_t>> state;
    // Comparing the optional with the magic is false when fewer than 4 bytes exist.
    if (StateWordAt(bytes, 0) == kVst2ChunkMagic)
        state = Vst2State(bytes);
    else if (StateSizeAt(bytes, 0) == bytes.size())
        state = bytes;
    // Unrecognised bytes, including a state already in VST3 form, come back unchanged.
    if (!state)
        return bytes;
    // The appended zero word is the bypass word, switched off.
    state->insert(state->end(), kBypassWordSize, 0);
    return *state;
}

std::string StateFramingFault(const std::vector<uint8_t>& bytes)
{
    // Anything AsVst3State can turn into VST3 form has no fault.
    if (IsVst3Framed(AsVst3State(bytes)))
        return {};
    if (bytes.empty())
        return "it is empty";
    if (StateWordAt(bytes, 0) == kVst2ChunkMagic)
        return "its VST2 chunk holds no whole program or bank after its header (bytes 1-8)";
    const std::optional<uint32_t> length = StateWordAt(bytes, 0);
    if (!length)
        return "its " + std::to_string(bytes.size()) + " bytes are too few for a length word, which has 4";
    // A length word was read, so at least 4 bytes exist.
    const size_t following = bytes.size() - 4;
    if (*length > following)
    {
        return "its length word (bytes 1-4) says " + std::to_string(*length) + " bytes of document, " +
               std::to_string(following) + " follow";
    }
    // None or 4 bytes behind the document are the framings above.
    const size_t behind = following - *length;
    // Example: length 10 in 16 bytes leaves 2 behind, "the 2 bytes behind its document (from byte
    // 15) are too few for a bypass word"; positions are counted from 1.
    return "the " + std::to_string(behind) + " bytes behind its document (from byte " +
           std::to_string(4 + *length + 1) + ") are " + (behind < kBypassWordSize ? "too few for" : "more than") +
           " a bypass word, which has 4";
}

bool IsVst3Framed(const std::vector<uint8_t>& state)
{
    // Example: 18 bytes with a length word of 10 are framed: 4 + 10 + 4.
    return state.size() >= 4 + kBypassWordSize && StateWordAt(state, 0) == state.size() - 4 - kBypassWordSize;
}

std::optional<std::string> FramedDocumentText(const std::vector<uint8_t>& state)
{
    if (!IsVst3Framed(state))
        return std::nullopt;
    return std::string(state.begin() + 4, state.end() - kBypassWordSize);
}

std::optional<bool> FramedBypass(const std::vector<uint8_t>& state)
{
    if (!IsVst3Framed(state))
        return std::nullopt;
    // Any nonzero bypass word reads as bypassed.
    return StateWordAt(state, state.size() - kBypassWordSize) != 0u;
}

std::string JsonErrorText(const nlohmann::json::exception& error)
{
    const std::string text = error.what();
    const size_t tagEnd = text.find("] ");
    // nlohmann's messages begin with a bracketed tag followed by a space; only the text after it
    // is kept, and a message without one is kept whole.
    return tagEnd == std::string::npos ? text : text.substr(tagEnd + 2);
}
