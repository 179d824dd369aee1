#include "platform/iplug/ScriptText.h"

#include <charconv>

namespace iplug {

std::string FormatScriptCall(std::string_view function, int index, double value)
{
    char number[400]; // room for the largest double in fixed notation
    std::string text(function);
    text += '(';
    text.append(number, std::to_chars(number, number + sizeof number, index).ptr);
    text += ", ";
    text.append(number, std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6).ptr);
    text += ')';
    return text;
}

} // namespace iplug
