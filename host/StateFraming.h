#pragma once

#include <cstdint>
#include <vector>

// A saved state in any of the three forms' framings, put in the VST3 one: the
// plug-in's [length][document] followed by a bypass word. The VST2 form puts
// a header in front (and a bank's preset slots around it), the AAX form
// stores the bare [length][document]. Bytes in none of these come back as
// they are, for the plug-in to refuse.
std::vector<uint8_t> AsVst3State(const std::vector<uint8_t>& bytes);
