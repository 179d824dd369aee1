/*
 * Builds damaged copies of a plug-in state for the fuzz checks: random bytes, random bytes behind
 * a kept prefix, cuts at either end or anywhere, raw byte changes, and damage to one entry of the
 * JSON document's "params" array. FindDocument locates the length-prefixed JSON object by scanning
 * for a plausible frame. The JSON damage rewrites that span through Reframed, so the length word
 * fits the new text, while the raw byte changes leave the lengths stale. Every random choice draws
 * from the caller's generator, so a seeded generator reproduces the same sequence.
 */
#include "host/validate/StateMutations.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "host/states/StateFraming.h"

namespace {

using Json = nlohmann::json;

// The state with the document at span replaced by text, its length word set.
StateBytes Reframed(const StateBytes& state, DocumentSpan span, const std::string& text)
{
    // Everything before the length word stays as it was; e.g. span {position 10, length 20} and 25
    // bytes of text give the 10 kept bytes, the new word 25, the text, then the old state from
    // byte 34 on.
    StateBytes bytes(state.begin(), state.begin() + static_cast<long>(span.position));
    const auto length = static_cast<uint32_t>(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(length >> shift));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), state.begin() + static_cast<long>(span.position + 4 + span.length), state.end());
    return bytes;
}

// A value of another kind than a number.
Json WrongValue(std::mt19937& random)
{
    // Each of the five kinds is something other than a number: null, a string holding a number's
    // text, a boolean, a one-element array and an object.
    switch (std::uniform_int_distribution<int>(0, 4)(random))
    {
    case 0:
        return nullptr;
    case 1:
        return "0.5";
    case 2:
        return true;
    case 3:
        return Json::array({0.5});
    default:
        return Json::object({{"value", 0.5}});
    }
}

// The document still JSON, one element of "params" wrong; none when the
// state holds no document with parameters.
std::optional<StateBytes> WrongElement(const StateBytes& state, std::mt19937& random)
{
    const std::optional<DocumentSpan> span = FindDocument(state);
    if (!span)
        return std::nullopt;
    const auto begin = state.begin() + static_cast<long>(span->position + 4);
    // Parsed without exceptions: text that is not JSON gives a discarded value, which fails the
    // object test below, so no state is returned.
    Json document = Json::parse(begin, begin + static_cast<long>(span->length), nullptr, false);
    if (!document.is_object() || !document.contains("params") || !document["params"].is_array() ||
        document["params"].empty())
        return std::nullopt;
    Json& params = document["params"];
    // Anywhere in the list: a reader that sets values as it goes shows only
    // when good elements come before the wrong one.
    Json& element = params[std::uniform_int_distribution<size_t>(0, params.size() - 1)(random)];
    // The five damages are a value of a wrong kind, a numeric name, the whole element replaced by
    // a number or a string, the value key removed, or "params" itself turned from an array into a
    // single object.
    switch (std::uniform_int_distribution<int>(0, 4)(random))
    {
    case 0:
        element["value"] = WrongValue(random);
        break;
    case 1:
        element["name"] = 7;
        break;
    case 2:
        element = std::uniform_int_distribution<int>(0, 1)(random) ? Json(3) : Json("params");
        break;
    case 3:
        element.erase("value");
        break;
    default:
        document["params"] = Json::object({{"name", "Input Gain"}, {"value", 1.0}});
        break;
    }
    return Reframed(state, *span, document.dump());
}

StateBytes ChangedBytes(const StateBytes& state, std::mt19937& random)
{
    StateBytes bytes = state;
    // An empty state comes back unchanged; the position distribution below needs at least one
    // byte.
    if (bytes.empty())
        return bytes;
    std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    // The text is copied before any change, so the searches below see the original layout.
    const std::string text(bytes.begin(), bytes.end());
    switch (std::uniform_int_distribution<int>(0, 4)(random))
    {
    case 0: // a few bytes anywhere, length fields included
        for (int i = 0; i < 3; ++i)
            bytes[position(random)] = static_cast<uint8_t>(byte(random));
        break;
    case 1: // a stretch repeated
    {
        // Copies bytes at/2 up to at and inserts them at at, so that stretch appears twice; e.g.
        // at 10 repeats bytes 5 to 9 and grows the state by 5, while at 0 inserts nothing.
        const size_t at = position(random);
        bytes.insert(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at / 2),
                     bytes.begin() + static_cast<long>(at));
        break;
    }
    case 2: // the last value of the document no longer a number
    {
        // "value": is eight characters, so at + 8 is the first byte of the value itself, which is
        // overwritten with a letter.
        const size_t at = text.rfind("\"value\":");
        if (at != std::string::npos)
            bytes[at + 8] = 't';
        break;
    }
    case 3: // the last name no longer a string
    {
        // Here at + 7 is the opening quote of the name's text, so the name starts with a digit
        // instead of a quote.
        const size_t at = text.rfind("\"name\":\"");
        if (at != std::string::npos)
            bytes[at + 7] = '7';
        break;
    }
    default: // text in front of a value
    {
        // The search starts at a random offset, so it finds a later "value": or none, and with
        // none the state stays as it was.
        const size_t at = text.find("\"value\":", position(random) % text.size());
        if (at != std::string::npos)
        {
            // The text goes directly after the colon, ahead of the old value; e.g. "value":0.5
            // becomes "value":null0.5.
            const std::string inserted = byte(random) % 2 ? "-1e308" : "null";
            bytes.insert(bytes.begin() + static_cast<long>(at + 8), inserted.begin(), inserted.end());
        }
        break;
    }
    }
    return bytes;
}

} // namespace

std::optional<DocumentSpan> FindDocument(const StateBytes& state)
{
    for (size_t position = 0; position + 4 < state.size(); ++position)
    {
        const std::optional<uint32_t> length = StateWordAt(state, position);
        // A frame needs a readable length word, a '{' right after it, a length of at least 2 that
        // fits in the bytes after the word, and '}' as its last byte; e.g. length 2 at position 0
        // needs '{' at 4 and '}' at 5.
        if (state[position + 4] != '{' || !length || *length > state.size() - position - 4 || *length < 2 ||
            state[position + 3 + *length] != '}')
            continue;
        return DocumentSpan{position, *length};
    }
    return std::nullopt;
}

StateBytes RandomState(std::mt19937& random)
{
    return RandomBehind({}, 0, random);
}

StateBytes RandomBehind(const StateBytes& state, size_t keep, std::mt19937& random)
{
    StateBytes bytes(state.begin(), state.begin() + static_cast<long>(std::min(keep, state.size())));
    const int length = std::uniform_int_distribution<int>(0, 1200)(random);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<uint8_t>(byte(random)));
    return bytes;
}

StateBytes Mutated(const StateBytes& state, std::mt19937& random)
{
    // A coin toss picks the JSON damage, and byte changes follow when the state has no document
    // with a non-empty "params" array.
    if (std::uniform_int_distribution<int>(0, 1)(random))
        if (std::optional<StateBytes> bytes = WrongElement(state, random))
            return *bytes;
    return ChangedBytes(state, random);
}

StateBytes Cut(const StateBytes& state, int index, std::mt19937& random)
{
    constexpr int kEdge = 8;
    const size_t size = state.size();
    size_t keep = 0;
    // Indices 0 to 7 drop the last index + 1 bytes (size 100: index 0 keeps 99, index 7 keeps 92),
    // but never more than the whole state.
    if (index < kEdge)
        keep = size - std::min<size_t>(size, static_cast<size_t>(index) + 1);
    else if (index < 2 * kEdge)
        keep = std::min<size_t>(size, static_cast<size_t>(index - kEdge));
    else if (size > 0)
        keep = std::uniform_int_distribution<size_t>(0, size - 1)(random);
    return StateBytes(state.begin(), state.begin() + static_cast<long>(keep));
}
