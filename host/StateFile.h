#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A plug-in state as the host keeps it on disk: the bytes the plug-in wrote,
// nothing added.
std::vector<uint8_t> ReadStateFile(const std::string& path);
void WriteStateFile(const std::string& path, const std::vector<uint8_t>& bytes);
