#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

// Wrong states made from a right one, for the checks that a plug-in takes a
// state whole or not at all. Each form frames the same [length][document]
// its own way (behind a bypass word, a header, preset slots); the
// mutations find the document wherever the framing put it.

using StateBytes = std::vector<uint8_t>;

// Where a [length][document] lies in a state: the first 32-bit little-endian
// length followed by that many bytes of a JSON object.
struct DocumentSpan
{
    size_t position = 0;
    size_t length = 0;
};
std::optional<DocumentSpan> FindDocument(const StateBytes& state);

// Random bytes of random length, or random bytes behind the first `keep`
// bytes of state (a header a form checks first).
StateBytes RandomState(std::mt19937& random);
StateBytes RandomBehind(const StateBytes& state, size_t keep, std::mt19937& random);

// The state changed in one of many ways: bytes anywhere, a stretch repeated,
// the document no longer JSON, or (framed anew, so the lengths fit) still JSON
// but with one parameter's element wrong: a value of another kind, a name
// that is no text, an element that is no object, a value missing.
StateBytes Mutated(const StateBytes& state, std::mt19937& random);

// The state cut short: the `index`th of a series that first cuts each of the
// last and first eight bytes, then anywhere.
StateBytes Cut(const StateBytes& state, int index, std::mt19937& random);
