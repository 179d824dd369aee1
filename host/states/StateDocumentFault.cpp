/*
 * Recovers a saved state's document through the framing helpers and reports the first thing in it
 * that the plug-in could not read, as a sentence. Checks run top-down: document kind, "params",
 * then each element in order, so only the earliest fault is named. Parsing uses the nesting limit
 * of ParseStateDocument, and a parse failure becomes a sentence as well. Bytes with no recognised
 * framing give an empty text, the same as a sound document.
 */
#include "host/states/StateDocumentFault.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "host/states/StateFraming.h"

namespace {

using Json = nlohmann::json;

// "a string", "an object", as JSON calls its kinds.
std::string Kind(const Json& value)
{
    const std::string name = value.type_name();
    // type_name gives words such as "array", "object", "string" or "null"; the two starting with a
    // vowel take "an", so a null reads "a null".
    return (name == "array" || name == "object" ? "an " : "a ") + name;
}

std::string ElementFault(const Json& element, size_t index, const std::vector<std::string>& parameterNames)
{
    // Counted from 1 for the user, so the element at index 0 reads "element 1".
    const std::string where = "\"params\" element " + std::to_string(index + 1);
    if (!element.is_object())
        return where + " must be an object, not " + Kind(element);
    const auto name = element.find("name");
    if (name == element.end())
        return where + " has no \"name\"";
    if (!name->is_string())
        return where + ": \"name\" must be a string, not " + Kind(*name);
    const auto& text = name->get_ref<const std::string&>();
    // A name that matches no parameter is passed over, whatever its value.
    if (std::find(parameterNames.begin(), parameterNames.end(), text) == parameterNames.end())
        return {};
    const auto value = element.find("value");
    if (value == element.end())
        return where + " (\"" + text + "\") has no \"value\"";
    // is_number holds for integers and floating-point numbers alike; a numeric string such as "3"
    // is refused.
    if (!value->is_number())
        return where + " (\"" + text + "\"): \"value\" must be a number, not " + Kind(*value);
    return {};
}

std::string DocumentFault(const Json& document, const std::vector<std::string>& parameterNames)
{
    if (!document.is_object())
        return "its document is " + Kind(document) + ", not an object";
    const auto params = document.find("params");
    if (params == document.end())
        return "it has no \"params\"";
    if (!params->is_array())
        return "\"params\" must be an array, not " + Kind(*params);
    for (size_t index = 0; index < params->size(); ++index)
    {
        const std::string fault = ElementFault((*params)[index], index, parameterNames);
        // The first faulty element ends the walk; later elements are not checked.
        if (!fault.empty())
            return fault;
    }
    return {};
}

} // namespace

std::string StateDocumentFault(const std::vector<uint8_t>& state, const std::vector<std::string>& parameterNames)
{
    const std::optional<std::string> text = FramedDocumentText(AsVst3State(state));
    // Unframed bytes are left for the framing checks to describe, so no fault is reported here.
    if (!text)
        return {};
    try
    {
        return DocumentFault(ParseStateDocument(*text), parameterNames);
    }
    catch (const StateNestingError& error)
    {
        return std::string("its document ") + error.what();
    }
    // A syntax error, or a number no double holds.
    catch (const Json::exception& error)
    {
        return "its document is not valid JSON: " + JsonErrorText(error);
    }
}
