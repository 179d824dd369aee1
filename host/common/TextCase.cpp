/*
 * Lower-cases ASCII A–Z byte by byte, leaving every other byte unchanged (multibyte UTF-8
 * included), so the result never depends on the locale.
 */
#include "host/common/TextCase.h"

#include <algorithm>
#include <filesystem>

namespace {
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), Lower);
    return text;
}

std::string LowerCaseFirst(std::string text)
{
    if (!text.empty())
        text[0] = Lower(text[0]);
    return text;
}

std::string LowerCaseExtension(const std::string& path)
{
    return LowerCase(std::filesystem::path(path).extension().string());
}
