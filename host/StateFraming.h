#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A saved state in any of the three forms' framings, put in the VST3 one: the
// plug-in's [length][document] followed by a bypass word. The VST2 form puts
// a header in front (and a bank's preset slots around it), the AAX form
// stores the bare [length][document]. Bytes in none of these come back as
// they are, for the plug-in to refuse.
std::vector<uint8_t> AsVst3State(const std::vector<uint8_t>& bytes);

// The little-endian 32-bit word at position, as the framings store lengths and
// the bypass; none when it runs past the bytes.
std::optional<uint32_t> StateWordAt(const std::vector<uint8_t>& bytes, size_t position);

// The "params" array of a state document, which lists every parameter in
// index order; empty when the document has none.
nlohmann::json StateParameters(const nlohmann::json& document);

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
