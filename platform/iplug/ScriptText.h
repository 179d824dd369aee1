#pragma once

#include <string>
#include <string_view>

#include "platform/iplug/IParam.h"

namespace iplug {

// The script texts the editor runs in its page. Numbers are written as
// printf writes "%i", "%lu" and "%f" (six decimals) in the C locale, whatever
// locale the host process runs in.

// "Function(index, value)": SPVFD and SCVFD.
std::string FormatScriptCall(std::string_view function, int index, double value);

// SCMFD(ctrlTag, msgTag, size, "base64"), the size being the base64
// length + 1.
std::string FormatControlMessageScript(int ctrlTag, int msgTag, std::string_view base64);

// SAMFD(msgTag, size, "base64"), the size being the base64 length + 1.
std::string FormatArbitraryMessageScript(int msgTag, std::string_view base64);

// SMMFD(status, data1, data2).
std::string FormatMidiMessageScript(int status, int data1, int data2);

// The page's description of one parameter (paramData): its id, name, type,
// range, default and step, rate, display type and unit label as JSON text.
std::string ParamDataText(int paramIdx, const IParam& param);

} // namespace iplug
