#pragma once

namespace iplug {

// Where a parameter change came from; passed with the index to the
// parameter hook. Values are fixed because format layers store them.
enum ParamChangeSource
{
    kSourceReset = 0,        // initialisation pass
    kSourceHost = 1,         // host automation
    kSourcePresetRecall = 2, // after a state read
    kSourceEditor = 3,       // the page, or the plug-in itself
};

} // namespace iplug
