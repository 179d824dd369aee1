#include "host/audiofiles/InputHeaderChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "host/audiofiles/DurationText.h"
#include "host/audiofiles/OggPages.h"

namespace {

// The chunk size a writer that streams gives when it cannot know the length.
constexpr long long kUnknownLength = 0xFFFFFFFFLL;
// A CAF's data chunk starts with a 32-bit edit count.
constexpr long long kCafEditCountBytes = 4;

// The sizes libsndfile logs indented, as a header's fields, rather than by
// their chunk's id: an AU file's data, an AIFF's SSND and an 8SVX's BODY
// chunk, an RF64's RIFF.
constexpr std::string_view kIndentedSizes[] = {"Data Size", "SSND", "BODY", "Riff size"};

// Whether a log line's field, the text before its " : ", is a size.
bool IsSizeField(std::string_view field)
{
    if (field.empty() || !std::isspace(static_cast<unsigned char>(field.front())))
        return true;
    const size_t first = field.find_first_not_of(' ');
    const size_t last = field.find_last_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    return std::ranges::find(kIndentedSizes, field.substr(first, last - first + 1)) != std::end(kIndentedSizes);
}

constexpr const char* kCut = "; it was probably not completely written or copied";

std::string OggFaultText(const OggPages& pages)
{
    const std::string at = std::to_string(pages.faultAt);
    switch (pages.fault)
    {
    case OggFault::kNone:
        return {};
    case OggFault::kCutShort:
        return std::string("is cut short: its last Ogg page, which gives the stream's length, is missing") + kCut;
    case OggFault::kNoPage:
        return "is damaged: its Ogg pages break off at byte " + at;
    case OggFault::kChecksum:
        return "is damaged: its Ogg page at byte " + at + " fails its checksum";
    case OggFault::kPositionBack:
        return "is damaged: its Ogg page at byte " + at + " puts the stream's end at sample " +
               std::to_string(pages.position) + ", before the " + std::to_string(pages.previousPosition) +
               " of the page before it";
    case OggFault::kNoEndPosition:
        return "is damaged: its last Ogg page, at byte " + at + ", gives no length for the stream";
    }
    return {};
}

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
        // Sizes are logged by their chunk's id, unindented, and as a few
        // named fields; the other indented lines are the header's other
        // fields, such as a byte rate.
        long long announced = 0, there = 0;
        const size_t colon = line.find(" : ");
        if (colon != std::string::npos && IsSizeField(std::string_view(line).substr(0, colon)) &&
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

std::string InputHeaderFault(const std::string& log, const SF_INFO& info, std::istream& bytes)
{
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (HeaderAnnouncesMore(log) || (container == SF_FORMAT_CAF && CafDataAnnouncesMore(log, info.frames)))
    {
        return "is cut short: its header announces more audio than the file holds (only " +
               Seconds(info.frames, info.samplerate) + " of audio are there)" + kCut;
    }
    if (container != SF_FORMAT_OGG)
        return {};
    const OggPages pages = WalkOggPages(bytes);
    if (pages.fault != OggFault::kNone)
        return OggFaultText(pages);
    if (info.frames == SF_COUNT_MAX && pages.trailingBytes > 0)
    {
        return "has " + std::to_string(pages.trailingBytes) + " bytes that are no Ogg page behind its last page, at byte " +
               std::to_string(pages.faultAt) +
               " (a tag, perhaps), past which libsndfile finds no length; remove them first";
    }
    if (info.frames == SF_COUNT_MAX)
        return OggFaultText(OggPages{.fault = OggFault::kCutShort});
    if (pages.grouped)
    {
        return "is a grouped (multiplexed) Ogg file, " + std::to_string(pages.streams) +
               " streams side by side, of which only the first would be read; split it into its streams first";
    }
    if (pages.streams > 1)
    {
        return "is a chained Ogg file, " + std::to_string(pages.streams) +
               " streams one after another, of which only the first would be read; render each stream on its own";
    }
    return {};
}
