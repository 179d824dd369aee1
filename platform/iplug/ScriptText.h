#pragma once

#include <string>
#include <string_view>

namespace iplug {

// "Function(index, value)" with the value in fixed notation with six
// decimals, as printf's "%i, %f" writes it in the C locale, whatever locale
// the host process runs in.
std::string FormatScriptCall(std::string_view function, int index, double value);

} // namespace iplug
