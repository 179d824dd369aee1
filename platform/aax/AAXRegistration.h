#pragma once

#include "platform/aax/AAX_ICollection.h"

// The description function every AAX plug-in provides: publishes its effects
// into the host's collection; 0 on success.
aax::AAX_Result DescribeEffect(aax::AAX_ICollection* collection);

namespace aax {

// The registration entry the module exports: describes the plug-in into the
// host's collection with the host's services at hand for failed checks.
using ACFRegisterPluginProc = AAX_Result (*)(AAX_ICollection* collection, AAX_IHostServices* host);
inline constexpr char kRegisterPluginProcName[] = "ACFRegisterPlugin";

// Tells the host's services that a check failed; nothing when no host is
// registering.
void ReportFailedCheck(const char* file, int32_t line, const char* note);

} // namespace aax

extern "C" aax::AAX_Result ACFRegisterPlugin(aax::AAX_ICollection* collection, aax::AAX_IHostServices* host);
