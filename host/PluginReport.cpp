/*
 * Prints a plug-in's description, the channel layouts it accepts and its latency. A fixed-width
 * table follows, one row per parameter, and then the value texts of each parameter that has them.
 * Values are shown as the plug-in's own text for a normalized value, with the unit added.
 */
#include "host/PluginReport.h"

#include <cstdio>
#include <string>

#include "host/ValueFormat.h"

namespace {

// Each byte becomes two upper-case hex digits in order, so a sixteen-byte id gives 32 characters.
std::string ClassIdText(const vst3::TUID& cid) {
  std::string text;
  char byte[3];
  for (vst3::uint8 value : cid) {
    std::snprintf(byte, sizeof byte, "%02X", value);
    text += byte;
  }
  return text;
}

// Flag words in a fixed order, separated by spaces; with no known flag the text is empty.
std::string FlagsText(vst3::int32 flags) {
  std::string text;
  auto add = [&text](const char* word) {
    if (!text.empty()) text += ' ';
    text += word;
  };
  if (flags & vst3::ParameterInfo::kCanAutomate) add("automate");
  if (flags & vst3::ParameterInfo::kIsList) add("list");
  if (flags & vst3::ParameterInfo::kIsBypass) add("bypass");
  if (flags & vst3::ParameterInfo::kIsReadOnly) add("read-only");
  if (flags & vst3::ParameterInfo::kIsHidden) add("hidden");
  return text;
}

std::string WithUnit(const std::string& text, const std::string& units) {
  return units.empty() ? text : text + " " + units;
}

// Longer text is not cut, so a long title pushes the later columns of its row to the right.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

void PrintPluginReport(const HostedPlugin& plugin, std::ostream& out) {
  const ClassDescription& d = plugin.Description();
  out << d.name << " " << d.version << " by " << d.maker;
  if (!d.classVendor.empty()) out << " (class vendor " << d.classVendor << ")";
  out << "\n";
  out << "  class      " << d.category << ", " << d.subCategories << ", " << d.sdkVersion << "\n";
  out << "  class id   " << ClassIdText(d.cid) << "\n";
  if (!d.makerUrl.empty() || !d.makerEmail.empty()) out << "  maker      " << d.makerUrl << "  " << d.makerEmail << "\n";
  // Only mono and stereo are asked about; a plug-in accepting neither gets an empty field.
  out << "  channels   " << (plugin.AcceptsChannels(1) ? "mono " : "") << (plugin.AcceptsChannels(2) ? "stereo" : "")
      << "\n";
  out << "  latency    " << plugin.Latency() << " samples\n";
  out << "\n";

  // These widths must match the Padded widths in the rows below, and the id column's seven
  // characters.
  out << Padded("id", 7) << Padded("name", 19) << Padded("value", 20) << Padded("default", 20)
      << Padded("range", 30) << Padded("unit", 5) << Padded("dec", 4) << Padded("steps", 6) << "flags\n";
  for (const ParameterDescription& p : plugin.Parameters()) {
    auto shown = [&](double normalized) { return WithUnit(plugin.ValueText(p.id, normalized), p.units); };
    // The range is the text for normalized 0 and for normalized 1.
    const std::string range = shown(0.0) + " .. " + shown(1.0);
    char id[16];
    // The id is right-aligned in five places, and the two spaces after it fill the seven-wide
    // column.
    std::snprintf(id, sizeof id, "%5u  ", static_cast<unsigned>(p.id));
    out << id << Padded(p.title, 19) << Padded(shown(plugin.CurrentNormalized(p.id)), 20)
        << Padded(shown(p.defaultNormalized), 20) << Padded(range, 30) << Padded(p.units, 5)
        << Padded(std::to_string(DecimalsShown(plugin, p)), 4) << Padded(std::to_string(p.stepCount), 6)
        << FlagsText(p.flags) << "\n";
  }

  out << "\nvalue texts\n";
  for (const ParameterDescription& p : plugin.Parameters()) {
    const auto texts = StepTexts(plugin, p);
    // Parameters with no step texts get no line.
    if (texts.empty()) continue;
    out << "  " << Padded(p.title, 19);
    for (size_t step = 0; step < texts.size(); ++step) out << (step ? ", " : "") << "\"" << texts[step] << "\"";
    out << "\n";
  }
}
