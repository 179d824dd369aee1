/*
 * Builds the script texts and parameter JSON that the editor sends to its page by appending pieces
 * to a std::string. Numbers go through std::to_chars, which does not consult the process locale.
 * Integers take their shortest form and doubles fixed notation with six decimals. The two message
 * formatters share AppendPayload for their common tail.
 */
#include "platform/iplug/ScriptText.h"

#include <charconv>
#include <cstdint>

namespace iplug {
namespace {

void AppendInteger(std::string& text, long long value)
{
    // A 64-bit long long needs at most 20 characters (19 digits and a sign), so the buffer always
    // fits.
    char digits[24];
    // to_chars writes no terminator; append takes exactly the range up to the end pointer it
    // returns.
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendFixed(std::string& text, double value)
{
    char number[400]; // room for the largest double in fixed notation
    // Six decimals are forced, so 0.5 becomes 0.500000 and 1 becomes 1.000000.
    text.append(number, std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 6).ptr);
}

// The common end of SCMFD and SAMFD: msgTag, size, "base64").
void AppendPayload(std::string& text, int msgTag, std::string_view base64)
{
    AppendInteger(text, msgTag);
    text += ", ";
    // A 12-character payload is announced as 13.
    AppendInteger(text, static_cast<long long>(base64.size()) + 1);
    text += ", \"";
    text += base64;
    text += "\")";
}

const char* TypeName(IParam::EParamType type)
{
    switch (type)
    {
    case IParam::kTypeBool:
        return "bool";
    case IParam::kTypeInt:
        return "int";
    case IParam::kTypeEnum:
        return "enum";
    case IParam::kTypeDouble:
        return "float";
    default:
        // Types other than these four yield null, and ParamDataText then leaves the "type" key out
        // entirely.
        return nullptr;
    }
}

// Switches and lists show their value text, so their unit label stays empty.
bool HasValueText(const IParam& param)
{
    // The current value, truncated to int, picks the entry: a value of 2.0 looks up the text at
    // index 2.
    const char* text = param.GetDisplayTextAtIndex(static_cast<int>(param.Value()));
    return text != nullptr && *text != '\0';
}

} // namespace

std::string FormatScriptCall(std::string_view function, int index, double value)
{
    std::string text(function);
    text += '(';
    AppendInteger(text, index);
    text += ", ";
    AppendFixed(text, value);
    text += ')';
    return text;
}

std::string FormatControlMessageScript(int ctrlTag, int msgTag, std::string_view base64)
{
    std::string text = "SCMFD(";
    AppendInteger(text, ctrlTag);
    text += ", ";
    AppendPayload(text, msgTag, base64);
    return text;
}

std::string FormatArbitraryMessageScript(int msgTag, std::string_view base64)
{
    std::string text = "SAMFD(";
    AppendPayload(text, msgTag, base64);
    return text;
}

std::string FormatMidiMessageScript(int status, int data1, int data2)
{
    std::string text = "SMMFD(";
    AppendInteger(text, status);
    text += ", ";
    AppendInteger(text, data1);
    text += ", ";
    AppendInteger(text, data2);
    text += ')';
    return text;
}

std::string ParamDataText(int paramIdx, const IParam& param)
{
    std::string text = "{\"id\":";
    AppendInteger(text, paramIdx);
    text += ", \"name\":\"" + param.GetName() + "\", ";
    if (const char* type = TypeName(param.Type()))
        text += std::string("\"type\":\"") + type + "\", ";
    // min, max, default and step all take the six-decimal form, so a step of 1 reads 1.000000.
    text += "\"min\":";
    AppendFixed(text, param.GetMin());
    text += ", \"max\":";
    AppendFixed(text, param.GetMax());
    text += ", \"default\":";
    AppendFixed(text, param.GetDefault());
    text += ", \"step\":";
    AppendFixed(text, param.GetStep());
    text += ", \"rate\":\"control\",\"displayType\":";
    AppendInteger(text, param.GetDisplayType());
    text += ",\"label\":\"";
    if (!HasValueText(param))
        text += param.GetLabel();
    text += "\"}";
    return text;
}

} // namespace iplug
