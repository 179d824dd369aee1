/*
 * Writes frame counts as seconds to the hundredth. For two different counts that round alike, it
 * adds the frames themselves.
 */
#include "host/audiofiles/DurationText.h"

#include <cstdio>

std::string Seconds(int64_t frames, int sampleRate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(frames) / sampleRate);
    return text;
}

std::pair<std::string, std::string> DistinctSeconds(int64_t first, int64_t second, int sampleRate)
{
    std::pair<std::string, std::string> texts{Seconds(first, sampleRate), Seconds(second, sampleRate)};
    // At 44100 Hz, 133623 and 133624 frames both read 3.03 s, so both get their frame counts.
    if (texts.first == texts.second && first != second)
    {
        texts.first += " (" + std::to_string(first) + " frames)";
        texts.second += " (" + std::to_string(second) + " frames)";
    }
    return texts;
}
