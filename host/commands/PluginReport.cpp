/*
 * Prints a plug-in's identity, then a table with one row per parameter, then the value texts of
 * each parameter that has them. Every value is shown through the plug-in's own text for a
 * normalized value, so the table reads as a host displays it. The table is built as strings first
 * and printed afterwards, because each column's width depends on all its cells.
 */
#include "host/commands/PluginReport.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/hosting/ValueFormat.h"

namespace {

// Two uppercase hex digits per byte, in order, with no separators: a 16-byte id gives 32
// characters. The byte array holds two digits and the terminator.
std::string ClassIdText(const vst3::TUID& cid)
{
    std::string text;
    char byte[3];
    for (vst3::uint8 value : cid)
    {
        std::snprintf(byte, sizeof byte, "%02X", value);
        text += byte;
    }
    return text;
}

// The words come in a fixed order, separated by single spaces; a parameter with none of these
// flags gets an empty cell.
std::string FlagsText(vst3::int32 flags)
{
    std::string text;
    auto add = [&text](const char* word) {
        if (!text.empty())
            text += ' ';
        text += word;
    };
    if (flags & vst3::ParameterInfo::kCanAutomate)
        add("automate");
    if (flags & vst3::ParameterInfo::kIsList)
        add("list");
    if (flags & vst3::ParameterInfo::kIsBypass)
        add("bypass");
    if (flags & vst3::ParameterInfo::kIsReadOnly)
        add("read-only");
    if (flags & vst3::ParameterInfo::kIsHidden)
        add("hidden");
    return text;
}

std::string WithUnit(const std::string& text, const std::string& units)
{
    return units.empty() ? text : text + " " + units;
}

// Pads with spaces up to width; longer text is left whole, never cut.
std::string Padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

} // namespace

void PrintPluginReport(const HostedPlugin& plugin, std::ostream& out)
{
    const ClassDescription& d = plugin.Description();
    out << d.name << " " << d.version << " by " << d.maker;
    if (!d.classVendor.empty())
        out << " (class vendor " << d.classVendor << ")";
    out << "\n";
    out << "  class      " << d.category << ", " << d.subCategories << ", " << d.sdkVersion << "\n";
    out << "  class id   " << ClassIdText(d.cid) << "\n";
    if (!d.makerUrl.empty() || !d.makerEmail.empty())
        out << "  maker      " << d.makerUrl << "  " << d.makerEmail << "\n";
    // A plug-in that accepts neither one nor two channels prints an empty value here.
    out << "  channels   " << (plugin.AcceptsChannels(1) ? "mono " : "")
        << (plugin.AcceptsChannels(2) ? "stereo" : "") << "\n";
    out << "  latency    " << plugin.Latency() << " samples\n";
    out << "\n";

    // Rows first, so every column is as wide as its widest cell.
    std::vector<std::vector<std::string>> rows = {
        {"id", "name", "value", "default", "range", "unit", "dec", "steps", "flags"}};
    for (const ParameterDescription& p : plugin.Parameters())
    {
        // The range is built from the plug-in's texts for normalized 0 and 1, each with the unit
        // appended when there is one.
        auto shown = [&](double normalized) { return WithUnit(plugin.ValueText(p.id, normalized), p.units); };
        rows.push_back({std::to_string(p.id), p.title, shown(plugin.CurrentNormalized(p.id)),
                        shown(p.defaultNormalized), shown(0.0) + " .. " + shown(1.0), p.units,
                        std::to_string(DecimalsShown(plugin, p)), std::to_string(p.stepCount),
                        FlagsText(p.flags)});
    }
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
    {
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    for (const auto& row : rows)
    {
        // The id is right-aligned, like a number column.
        out << std::string(widths[0] - row[0].size(), ' ') << row[0];
        for (size_t column = 1; column < row.size(); ++column)
        {
            // The last column is not padded, so no line ends in trailing spaces.
            out << "  " << (column + 1 < row.size() ? Padded(row[column], widths[column]) : row[column]);
        }
        out << "\n";
    }

    out << "\nvalue texts\n";
    for (const ParameterDescription& p : plugin.Parameters())
    {
        const auto texts = StepTexts(plugin, p);
        if (texts.empty())
            continue;
        // A title of 18 characters or more is not cut; its texts simply start further right.
        out << "  " << Padded(p.title, 18) << "  ";
        for (size_t step = 0; step < texts.size(); ++step)
            out << (step ? ", " : "") << "\"" << texts[step] << "\"";
        out << "\n";
    }
}
