/*
 * Puts a saved state from the VST2, AAX or VST3 framing into the VST3 one, and reads the document
 * and the bypass of a VST3-framed state. Lengths and the bypass are little-endian 32-bit words
 * read through StateWordAt, which gives none past the end. Each length is checked against the
 * bytes left before it is used.
 */
#include "host/StateFraming.h"

namespace {

// The header the framework's VST2 layer writes in front of its chunks.
constexpr uint32_t kVst2ChunkMagic = 0x70666674;
// The chunk starts eight bytes in: the magic word and one more word come before it.
constexpr size_t kVst2HeaderSize = 8;
constexpr size_t kBypassWordSize = 4;

// The length of a [length][document] at position when it lies within bytes.
std::optional<size_t> StateSizeAt(const std::vector<uint8_t>& bytes, size_t position)
{
    const std::optional<uint32_t> length = StateWordAt(bytes, position);
    // The length must fit in the bytes after its own word; StateWordAt has already shown four
    // bytes remain, so the subtraction cannot wrap. Twelve bytes with a length of 8 give 12.
    if (!length || *length > bytes.size() - position - 4)
        return std::nullopt;
    return 4 + static_cast<size_t>(*length);
}

// The state of a VST2 program chunk, or of the first filled slot of a bank.
std::optional<std::vector<uint8_t>> Vst2State(const std::vector<uint8_t>& bytes)
{
    const std::optional<size_t> program = StateSizeAt(bytes, kVst2HeaderSize);
    // A program chunk is exactly the header plus one [length][document].
    if (program && kVst2HeaderSize + *program == bytes.size())
        return std::vector<uint8_t>(bytes.begin() + kVst2HeaderSize, bytes.end());
    size_t position = kVst2HeaderSize;
    // Each bank slot is a name length, the name and a filled byte, with a [length][document] only
    // when the slot is filled.
    while (const std::optional<uint32_t> nameLength = StateWordAt(bytes, position))
    {
        position += 4;
        // Greater or equal leaves room for the filled byte after the name.
        if (*nameLength >= bytes.size() - position)
            return std::nullopt;
        position += *nameLength;
        const bool filled = bytes[position++] != 0;
        if (!filled)
            continue;
        const std::optional<size_t> size = StateSizeAt(bytes, position);
        if (!size)
            return std::nullopt;
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(position),
                                    bytes.begin() + static_cast<long>(position + *size));
    }
    return std::nullopt;
}

} // namespace

std::optional<uint32_t> StateWordAt(const std::vector<uint8_t>& bytes, size_t position)
{
    if (position > bytes.size() || bytes.size() - position < 4)
        return std::nullopt;
    // Bytes 10 00 00 00 give 16; the last byte is widened first so its shift by 24 stays unsigned.
    return bytes[position] | bytes[position + 1] << 8 | bytes[position + 2] << 16 |
           static_cast<uint32_t>(bytes[position + 3]) << 24;
}

nlohmann::json StateParameters(const nlohmann::json& document)
{
    // Anything other than an object holding an array under "params" gives an empty array.
    if (document.is_object() && document.contains("params") && document["params"].is_array())
        return document["params"];
    return nlohmann::json::array();
}

std::vector<uint8_t> AsVst3State(const std::vector<uint8_t>& bytes)
{
    std::optional<std::vector<uint8_t>> state;
    // Fewer than four bytes give no word, which compares unequal to the magic.
    if (StateWordAt(bytes, 0) == kVst2ChunkMagic)
        state = Vst2State(bytes);
    else if (StateSizeAt(bytes, 0) == bytes.size())
        state = bytes;
    if (!state)
        return bytes;
    // Appends a zero bypass word, meaning bypass off.
    state->insert(state->end(), kBypassWordSize, 0);
    return *state;
}

bool IsVst3Framed(const std::vector<uint8_t>& state)
{
    // For example, 18 bytes framed as a length of 10, the document and a four-byte bypass word.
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
    // Any nonzero word reads as on.
    return StateWordAt(state, state.size() - kBypassWordSize) != 0u;
}

std::string JsonErrorText(const nlohmann::json::exception& error)
{
    const std::string text = error.what();
    // Drops everything up to and including the tag's closing "] "; a message without a tag is kept
    // whole.
    const size_t tagEnd = text.find("] ");
    return tagEnd == std::string::npos ? text : text.substr(tagEnd + 2);
}
