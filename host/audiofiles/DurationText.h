#pragma once

#include <cstdint>
#include <string>
#include <utility>

// A number of frames as seconds to the hundredth: "3.03 s".
std::string Seconds(int64_t frames, int sampleRate);

// Two amounts set against each other in one sentence, as seconds; with the
// frames too where the seconds read alike, so the two never look the same.
std::pair<std::string, std::string> DistinctSeconds(int64_t first, int64_t second, int sampleRate);
