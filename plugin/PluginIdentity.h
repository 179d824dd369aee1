#pragma once

#include "platform/iplug/Config.h"
#include "plugin/ParamIndex.h"

// The identity every format publishes, in the order of the framework's
// configuration record.
inline constexpr iplug::Config PluginIdentity{
    .nParams = kNumParams,
    .nPresets = 1,
    .channelIO = "1-1 2-2",
    .pluginName = "Vellumbra",
    .productName = "Vellumbra",
    .mfrName = "Zelvar",
    .vendorVersion = 0x00010001, // 1.0.1
    .uniqueId = iplug::FourCharCode("y0wN"),
    .mfrId = iplug::FourCharCode("Zvlr"),
    .latency = 0,
    .doesMidiIn = false,
    .doesMidiOut = false,
    .doesMpe = false,
    .doesStateChunks = true,
    .plugType = 0,
    .hasEditor = true,
    .editorWidth = 800,
    .editorHeight = 600,
    .minWidth = 400,
    .maxWidth = 1600,
    .minHeight = 300,
    .maxHeight = 1200,
    .hostResize = true,
#ifdef __APPLE__
    .bundleId = "com.Zelvar.vst3.Vellumbra",
#else
    .bundleId = "",
#endif
};

// The version as text, for the VST3 class, the editor's about box and the
// state document.
inline constexpr const char* kVersionText = "1.0.1";

// The compiler's date of the build ("Jul 19 2023"), for the about box.
const char* BuildDateText();
