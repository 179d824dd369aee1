#include "host/InputHeaderChecks.h"

#include <cstdio>
#include <sstream>

namespace {

// The chunk size a writer that streams gives when it cannot know the length.
constexpr long long kUnknownLength = 0xFFFFFFFFLL;
// A CAF's data chunk starts with a 32-bit edit count.
constexpr long long kCafEditCountBytes = 4;

} // namespace

std::string LibsndfileLog(SNDFILE* file)
{
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    return log;
}

bool HeaderAnnouncesMore(const std::string& log)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("does not match value from") != std::string::npos ||
            line.find("not equal to frame count") != std::string::npos)
        {
            return true;
        }
        long long announced = 0, there = 0;
        const size_t colon = line.find(" : ");
        if (colon != std::string::npos &&
            std::sscanf(line.c_str() + colon, " : %lld (should be %lld)", &announced, &there) == 2 &&
            announced > there && announced != kUnknownLength)
        {
            return true;
        }
    }
    return false;
}

bool CafDataAnnouncesMore(const std::string& log, int64_t frames)
{
    long long dataBytes = -1, packetBytes = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        std::sscanf(line.c_str(), "data : %lld", &dataBytes);
        std::sscanf(line.c_str(), " Bytes / packet : %lld", &packetBytes);
    }
    // A streamed CAF gives its data size as -1; a compressed one no fixed
    // packet size.
    if (dataBytes < kCafEditCountBytes || packetBytes <= 0)
        return false;
    return (dataBytes - kCafEditCountBytes) / packetBytes > frames;
}

