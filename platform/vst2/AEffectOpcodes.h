#pragma once

#include "platform/vst2/AEffect.h"

namespace vst2 {

// What the host asks through the dispatcher. Texts go into the host's buffer
// at ptr; a chunk's bytes are handed over as ptr with value bytes.
enum AEffectOpcodes : VstInt32
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10, // rate in opt
    effSetBlockSize = 11,  // frames in value
    effMainsChanged = 12,  // value 0 off, 1 on
    effEditGetRect = 13,   // ptr: ERect**
    effEditOpen = 14,      // ptr: the host's parent window
    effEditClose = 15,
    effEditIdle = 19,      // main thread, while the editor is open
    effGetChunk = 23,      // index 0 bank, else program; ptr: void**; answers the size
    effSetChunk = 24,      // index as above; value bytes at ptr
    effCanBeAutomated = 26,
    effString2Parameter = 27, // ptr: the text, which sets the parameter; null asks whether texts are taken
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42, // value: VstSpeakerArrangement* of the input, ptr: of the output
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effGetTailSize = 52,
    effIdle = 53, // main thread, after the plug-in asked with audioMasterNeedIdle
    effGetParameterProperties = 56, // ptr: VstParameterProperties*
    effGetVstVersion = 58,
};

// Opcodes past this one are newer than the interface version answered.
inline constexpr VstInt32 kLastKnownOpcode = 69;
inline constexpr VstIntPtr kVstVersion = 2400;

// What the plug-in asks of its host through the host callback.
enum AudioMasterOpcodes : VstInt32
{
    audioMasterAutomate = 0,   // parameter index, normalised value in opt
    audioMasterIOChanged = 13, // re-read numInputs, numOutputs and initialDelay
    audioMasterNeedIdle = 14,  // the plug-in wants effIdle calls from now on
    audioMasterSizeWindow = 15, // the editor asks for index x value pixels
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

} // namespace vst2
