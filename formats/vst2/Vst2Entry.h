#pragma once

#include "platform/vst2/AEffect.h"

// The module's entries: each call creates one new instance for the host
// whose callback it gets and answers the instance's effect record, which the
// host owns until it sends effClose. `main` is the same entry under the name
// older hosts look for.
extern "C" vst2::AEffect* VSTPluginMain(vst2::audioMasterCallback host);
extern "C" vst2::AEffect* Vst2MainEntry(vst2::audioMasterCallback host) __asm__("main");
