#include "plugin/StateChunk.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/PluginIdentity.h"
#include "plugin/Vellumbra.h"

namespace {

using Json = nlohmann::json;

std::string StateDocumentText(const iplug::IPluginBase& plugin)
{
    Json params = Json::array();
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        const iplug::IParam& param = *plugin.GetParam(i);
        Json element = Json::object();
        element["name"] = param.GetName();
        element["value"] = param.Value();
        params.push_back(std::move(element));
    }
    Json document = Json::object();
    document["params"] = std::move(params);
    document["version"] = kVersionText;
    return document.dump();
}

// Where the document at startPos ends, and its text: empty when the length
// field or the text does not lie within the chunk.
struct LocatedText
{
    int end = -1;
    std::string text;
};

LocatedText LocateText(const iplug::IByteChunk& chunk, int startPos)
{
    LocatedText located;
    int32_t length = 0;
    if (chunk.GetInt32(length, startPos) < 0)
        return located;
    const int64_t end = static_cast<int64_t>(startPos) + 4 + length;
    // An end beyond what a position can express is no end at all.
    if (end > INT_MAX)
        return located;
    located.end = static_cast<int>(end);
    if (end <= chunk.Size() && length > 0)
    {
        const char* text = reinterpret_cast<const char*>(chunk.GetData()) + startPos + 4;
        located.text.assign(text, strnlen(text, static_cast<size_t>(length)));
    }
    return located;
}

struct ParamValue
{
    int index;
    double value;
};

// Every value the document sets, in the order it sets them (a later element
// naming the same parameter wins), or nothing when it is not a state: not an
// object with a "params" list, an element that is not an object with a string
// "name" (even one that names no parameter), or an element naming a parameter
// without a number "value".
std::optional<std::vector<ParamValue>> ReadDocumentValues(const iplug::IPluginBase& plugin, const Json& document)
{
    if (!document.is_object())
        return std::nullopt;
    const auto params = document.find("params");
    if (params == document.end() || !params->is_array())
        return std::nullopt;
    std::vector<ParamValue> values;
    for (const Json& element : *params)
    {
        if (!element.is_object())
            return std::nullopt;
        const auto name = element.find("name");
        if (name == element.end() || !name->is_string())
            return std::nullopt;
        for (int i = 0; i < plugin.NParams(); ++i)
        {
            if (name->get_ref<const std::string&>() != plugin.GetParam(i)->GetName())
                continue;
            const auto value = element.find("value");
            if (value == element.end() || !value->is_number())
                return std::nullopt;
            values.push_back({i, value->get<double>()});
        }
    }
    return values;
}

// The values of a document's text, or nothing when it is no JSON or no state.
std::optional<std::vector<ParamValue>> ReadTextValues(const iplug::IPluginBase& plugin, std::string_view text)
{
    try
    {
        return ReadDocumentValues(plugin, Json::parse(text));
    }
    catch (const Json::exception&)
    {
        return std::nullopt;
    }
}

// An empty document, or an object without "params".
bool NamesNoParameters(std::string_view text)
{
    try
    {
        const Json document = Json::parse(text);
        return document.is_null() || (document.is_object() && !document.contains("params"));
    }
    catch (const Json::exception&)
    {
        return false;
    }
}

} // namespace

bool WriteStateDocument(const iplug::IPluginBase& plugin, iplug::IByteChunk& chunk)
{
    const std::string text = StateDocumentText(plugin);
    chunk.PutInt32(static_cast<int32_t>(text.size()));
    chunk.PutBytes(text.data(), static_cast<int>(text.size()));
    return chunk.Size() > 0;
}

int ReadStateDocument(iplug::IPlugAPIBase& plugin, const iplug::IByteChunk& chunk, int startPos)
{
    // The whole document is read and checked before anything is set, so a
    // state that cannot be read changes nothing.
    const LocatedText located = LocateText(chunk, startPos);
    const auto values = ReadTextValues(plugin, located.text);
    if (!values)
    {
        plugin.StoreDefaultPreset(nullptr, 1);
        plugin.NoteStateReadFailed();
        return -1;
    }
    for (const ParamValue& v : *values)
        plugin.GetParam(v.index)->Set(v.value);
    plugin.OnParamReset(iplug::kSourcePresetRecall);
    return located.end;
}

bool StateDocumentMatches(const iplug::IPluginBase& plugin, const iplug::IByteChunk& chunk, int startPos,
                          double tolerance)
{
    // What reading would set is compared. Of the documents reading rejects,
    // one that names no parameters matches, as it would set nothing.
    const std::string text = LocateText(chunk, startPos).text;
    const auto values = ReadTextValues(plugin, text);
    if (!values)
        return NamesNoParameters(text);
    // A parameter named twice is set to its later value.
    std::vector<std::optional<double>> settled(static_cast<size_t>(plugin.NParams()));
    for (const ParamValue& v : *values)
        settled[static_cast<size_t>(v.index)] = v.value;
    for (int i = 0; i < plugin.NParams(); ++i)
    {
        const iplug::IParam& param = *plugin.GetParam(i);
        const std::optional<double>& value = settled[static_cast<size_t>(i)];
        if (value && !(std::fabs(param.Constrain(*value) - param.Value()) <= tolerance))
            return false;
    }
    return true;
}

bool Vellumbra::WriteStateChunk(iplug::IByteChunk& chunk)
{
    return WriteStateDocument(*this, chunk);
}

int Vellumbra::ReadStateChunk(const iplug::IByteChunk& chunk, int startPos)
{
    return ReadStateDocument(*this, chunk, startPos);
}

bool Vellumbra::IsStateCurrent(const iplug::IByteChunk& chunk, int startPos, double tolerance) const
{
    return StateDocumentMatches(*this, chunk, startPos, tolerance);
}
