#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A saved state in any of the three forms' framings, put in the VST3 one: the
// plug-in's [length][document] followed by a bypass word. The VST2 form puts
// a header in front (and a bank's preset slots around it), the AAX form
// stores the bare [length][document]. Bytes in none of these come back as
// they are, for the plug-in to refuse.
std::vector<uint8_t> AsVst3State(const std::vector<uint8_t>& bytes);

// What keeps bytes from being a state in any form's framing, in words naming
// the place: "its length word (bytes 1-4) says 600 bytes of document, 597
// follow". Empty when they are one. Every form's host reads its own framing;
// judged here, a state gets one answer whichever form reads it.
std::string StateFramingFault(const std::vector<uint8_t>& bytes);

// The little-endian 32-bit word at position, as the framings store lengths and
// the bypass; none when it runs past the bytes.
std::optional<uint32_t> StateWordAt(const std::vector<uint8_t>& bytes, size_t position);

// The "params" array of a state document, which lists every parameter in
// index order; empty when the document has none. A reference: copying a
// value from outside recurses once per level of its nesting.
const nlohmann::json& StateParameters(const nlohmann::json& document);

// A state nests three levels (the document, "params", a parameter). The host
// reads no document nested deeper than this in any framing: copying or
// writing one out recurses once per level.
constexpr int kMaxStateNesting = 64;

// A state document nested deeper than kMaxStateNesting.
struct StateNestingError : std::runtime_error
{
    StateNestingError();
};

// Parses a state document's text. Throws nlohmann::json::exception when it
// is no JSON, StateNestingError when it nests too deep.
nlohmann::json ParseStateDocument(std::string_view text);

// The document of bytes in any framing, parsed; none when the bytes hold no
// framed document or it is no JSON. Throws StateNestingError as above.
std::optional<nlohmann::json> FramedStateDocument(const std::vector<uint8_t>& bytes);

// Whether the bytes are a state in the VST3 framing: [length][document]
// [bypass word] and nothing else.
bool IsVst3Framed(const std::vector<uint8_t>& state);

// The document's text of a state in the VST3 framing; none when the bytes are
// not so framed.
std::optional<std::string> FramedDocumentText(const std::vector<uint8_t>& state);

// The bypass switch of a state in the VST3 framing: hosts write 0 and 1, and
// any other word a host wrote meant on. None when the bytes are not so framed.
std::optional<bool> FramedBypass(const std::vector<uint8_t>& state);

// nlohmann's message without its "[json.exception...] " tag.
std::string JsonErrorText(const nlohmann::json::exception& error);
